// Delimited lists kept in one string: items separated by one separator character (an item
// may be empty). Append, delete, cut out and find items, and copy the "key=value" item of one
// key from a list onto the end of another string.
#pragma once

#include "runtime/vo_types.h"

VO_API wch* AppendItemFromList(wch** target, const wch* key, const wch* list, wch keySeparator, wch delimiter);
VO_API char* AppendItemFromListA(char** target, const char* key, const char* list, char keySeparator,
                                 char delimiter);
VO_API wch* StringsListAddItem(wch** list, const wch* item, wch separator);
VO_API char* StringsListAddItemA(char** list, const char* item, char separator);
VO_API bool StringsListDeleteItem(wch* list, const wch* item, wch separator);
VO_API bool StringsListDeleteItemA(char* list, const char* item, char separator);
// Cuts the item at *cursor out in place (the text is written to) and moves *cursor past it.
VO_API wch* StringsListParseItem(wch** item, wch** cursor, wch separator, u32 groomFlags);
VO_API char* StringsListParseItemA(char** item, char** cursor, char separator, u32 groomFlags);
// The position (from 1) of the first item equal to `item`, 0 when there is none; the list
// itself is not changed.
VO_API u32 StringsListFindItem(const wch* item, const wch* list, wch separator, u32 ignoreCase, u32 groomFlags);
VO_API u32 StringsListFindItemA(const char* item, const char* list, char separator, u32 ignoreCase,
                                u32 groomFlags);
