// The clipboard as text, through the replaceable clipboard hooks (runtime/os/ui_hooks.h): by
// default the X display's clipboard, in every program that loads the library.
#pragma once

#include "runtime/vo_types.h"

// Puts the text on the clipboard (a null text as an empty one): 0 on success,
// VO_ERR_ILLEGAL_DATA_SIZE for a text of 0xFFFFFFFD bytes or more, VO_ERR_CLIPBOARD when the
// clipboard cannot be had (no display), kClipboardNotWritten when the copy cannot be made.
VO_API ErrorCode OsTextToClipboard(const wch* text);
VO_API ErrorCode OsTextToClipboardA(const char* text);

// A new string with the clipboard's text; null when it holds none or cannot be read. The
// 8-bit text is UTF-8, as every 8-bit text at the system boundary.
VO_API wch* NewOsTextFromClipboard();
VO_API char* NewOsTextFromClipboardA();

namespace vo {
// The code callers of the clipboard know for a copy that could not be made.
inline constexpr ErrorCode kClipboardNotWritten = VO_ERR_CANNOT_START_APP;
}  // namespace vo
