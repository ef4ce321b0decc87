/*
 * Keeps lists of items in one string, separated by a single unit. ParseItem cuts items out of a
 * writable buffer one at a time, and FindItem drives it over a private copy so the caller's list
 * is left untouched. DeleteItem hands the item plus the separator to StrDeleteSubString, and
 * AddItem builds a new string and frees the old one. AppendKeyedItem repeats StrLocate until an
 * occurrence starts an item.
 */
#include "runtime/string_lists.h"

#include "runtime/memory.h"
#include "runtime/string_edit.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"
#include "runtime/text_units.h"

namespace vo {

namespace {

// An occurrence of the key counts when it starts the list or follows the delimiter, and the
// key separator comes right after it.
template <typename C>
bool StartsKeyedItem(const C* list, const C* p, u64 keyLen, C keySeparator, C delimiter) {
  return (p == list || p[-1] == delimiter) && p[keyLen] == keySeparator;
}

template <typename C>
C* AppendKeyedItem(C** target, const C* key, const C* list, C keySeparator, C delimiter) {
  if (!target || !list) return target ? *target : nullptr;
  const u64 keyLen = TextLen(key);
  // The list is measured once: each search after a rejected occurrence is told the length
  // left, instead of measuring the rest of the list again.
  const u64 listLen = TextLen(list);
  const C* from = list;
  while (*from) {
    // n stays above 0 here because *from is not the terminator, so StrLocate never reads 0 as
    // "measure the text".
    const C* p = StrLocate<C>(from, key, listLen - u64(from - list), keyLen, nullptr);
    if (!p) break;
    // With ';' and '=', key "b" in "ab=3;b=2" is first found at index 1 and rejected because 'a'
    // precedes it; the hit at 5 is accepted and "b=2" is appended. The copy runs from the key
    // through the value and any following delimiter. Nothing is appended when no item matches.
    if (StartsKeyedItem(list, p, keyLen, keySeparator, delimiter)) {
      const C* end = p + keyLen;
      if (*end) ++end;  // past the key separator, unless that is the terminator itself
      while (*end && *end != delimiter) ++end;
      if (*end) ++end;  // the delimiter goes with the item
      C* item = NewCopyStrSection<C>(p, 0, u64(end - p));
      StrAppend<C>(target, item);
      Kill(item);
      break;
    }
    from = p + 1;  // a rejected occurrence: search again one unit further on
  }
  return *target;
}

template <typename C>
C* Concat3(C* a, const C* b, const C* c) {
  if constexpr (sizeof(C) == 1) return NewStringsConcatA(3, a, b, c);
  else return NewStringsConcat(3, a, b, c);
}

template <typename C>
C* AddItem(C** list, const C* item, C separator) {
  // The separator always goes before the new item, so adding "c" to "a;b" gives "a;b;c". The old
  // buffer is freed, so callers must drop any copy of the old pointer.
  if (!list) return nullptr;
  const C sep[2] = {separator, C(0)};
  C* joined = Concat3<C>(*list, sep, item);
  Kill(*list);
  *list = joined;
  return joined;
}

template <typename C>
bool DeleteItem(C* list, const C* item, C separator) {
  if (!list) return false;
  C* pattern = NewCopyStrEx<C>(item, 1);
  // The pattern is the item followed by the separator, so an item matches only where a separator
  // follows it; only the first match is removed.
  u64 n = TextLen(pattern);
  pattern[n] = separator;
  pattern[n + 1] = 0;
  bool removed = StrDeleteSubString<C>(list, pattern, 0, 0, nullptr);
  Kill(pattern);
  return removed;
}

template <typename C>
C* ParseItem(C** item, C** cursor, C separator, u32 groomFlags) {
  if (!item) return nullptr;
  // A missing cursor yields a null item. At the last item the cursor stays on the terminator, so
  // later calls return empty items rather than null: "a;;b" gives "a", "", "b", then "" again.
  if (!cursor || !*cursor) return *item = nullptr;
  C* p = *item = *cursor;
  while (*p && *p != separator) ++p;
  if (*p) *p++ = 0;
  *cursor = p;
  return StrGroom<C>(*item, groomFlags);
}

template <typename C>
u32 FindItem(const C* item, const C* list, C separator, u32 ignoreCase, u32 groomFlags) {
  // An empty item is sought by position alone, and the end of the list reads as an empty item, so
  // "a;b" gives 3.
  const bool wantEmpty = TextLen(item) == 0;
  C* copy = NewCopyStr<C>(list);
  C* cursor = copy;
  u32 position = 0;
  for (;;) {
    ++position;
    C* cut = nullptr;
    ParseItem(&cut, &cursor, separator, groomFlags);
    if (wantEmpty) {
      if (!*cut) break;
      continue;
    }
    // An empty cut with the cursor at the terminator means the list is used up. List items are
    // groomed before comparing; the sought item is not.
    if (!*cut && !*cursor) {
      position = 0;
      break;
    }
    if (StrCompare<C>(item, cut, ignoreCase ? 1 : 0, C(0)) == 0) break;
  }
  Kill(copy);
  return position;
}

}  // namespace

}  // namespace vo

using namespace vo;

VO_API wch* AppendItemFromList(wch** target, const wch* key, const wch* list, wch keySeparator, wch delimiter) {
  return AppendKeyedItem(target, key, list, keySeparator, delimiter);
}
VO_API char* AppendItemFromListA(char** target, const char* key, const char* list, char keySeparator,
                                 char delimiter) {
  return AppendKeyedItem(target, key, list, keySeparator, delimiter);
}
VO_API wch* StringsListAddItem(wch** list, const wch* item, wch separator) { return AddItem(list, item, separator); }
VO_API char* StringsListAddItemA(char** list, const char* item, char separator) {
  return AddItem(list, item, separator);
}
VO_API bool StringsListDeleteItem(wch* list, const wch* item, wch separator) {
  return DeleteItem(list, item, separator);
}
VO_API bool StringsListDeleteItemA(char* list, const char* item, char separator) {
  return DeleteItem(list, item, separator);
}
VO_API wch* StringsListParseItem(wch** item, wch** cursor, wch separator, u32 groomFlags) {
  return ParseItem(item, cursor, separator, groomFlags);
}
VO_API char* StringsListParseItemA(char** item, char** cursor, char separator, u32 groomFlags) {
  return ParseItem(item, cursor, separator, groomFlags);
}
VO_API u32 StringsListFindItem(const wch* item, const wch* list, wch separator, u32 ignoreCase, u32 groomFlags) {
  return FindItem(item, list, separator, ignoreCase, groomFlags);
}
VO_API u32 StringsListFindItemA(const char* item, const char* list, char separator, u32 ignoreCase,
                                u32 groomFlags) {
  return FindItem(item, list, separator, ignoreCase, groomFlags);
}
