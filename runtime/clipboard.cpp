/*
 * Converts text to UTF-8 before it goes to the clipboard hooks, and turns the clipboard's UTF-8
 * text back into a newly allocated wide or narrow string. One template serves both widths: it
 * measures the text, rejects an oversized one, makes the UTF-8 copy and reports an allocation
 * failure as kClipboardNotWritten.
 */
#include "runtime/clipboard.h"

#include <new>
#include <string>

#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"

namespace {

// The largest text the clipboard takes, in bytes, as the terminator is counted on top.
constexpr u64 kLargestText = 0xFFFFFFFDu;

template <typename C>
ErrorCode TextToClipboard(const C* text) {
  const u64 units = text ? std::char_traits<C>::length(text) : 0;
  // The limit is checked in bytes of the caller's text before conversion, counting sizeof(C) bytes
  // per unit.
  if (units * sizeof(C) >= kLargestText) return VO_ERR_ILLEGAL_DATA_SIZE;
  std::string utf8;
  try {
    if constexpr (sizeof(C) == 1) {
      utf8.assign(text ? text : "");
    } else {
      utf8 = vo::os::ToUtf8(text);
    }
  } catch (const std::bad_alloc&) {
    return vo::kClipboardNotWritten;
  }
  return vo::os::ClipboardSetText(utf8) ? VO_OK : VO_ERR_CLIPBOARD;
}

}  // namespace

VO_API ErrorCode OsTextToClipboard(const wch* text) { return TextToClipboard(text); }

VO_API ErrorCode OsTextToClipboardA(const char* text) { return TextToClipboard(text); }

VO_API wch* NewOsTextFromClipboard() {
  std::string text;
  return vo::os::ClipboardGetText(&text) ? vo::os::NewWideFromUtf8(text) : nullptr;
}

VO_API char* NewOsTextFromClipboardA() {
  std::string text;
  return vo::os::ClipboardGetText(&text) ? vo::os::NewNarrowFromUtf8(text) : nullptr;
}
