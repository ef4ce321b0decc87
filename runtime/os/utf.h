// Text at the system boundary: the library's wide text is UTF-16, the system (paths, the
// environment, command lines, the desktop toolkit) speaks UTF-8. Conversions are exact for
// valid text; an unpaired surrogate or a malformed byte sequence becomes U+FFFD.
#pragma once

#include <string>

#include "runtime/vo_types.h"

namespace vo::os {

std::string ToUtf8(const wch* text);          // null gives ""
std::string ToUtf8(const std::u16string& text);
std::u16string ToUtf16(const char* text);     // null gives u""
std::u16string ToUtf16(const std::string& text);

// A new library string (released with KillString) holding the text; never null.
wch* NewWideFromUtf8(const std::string& text);
char* NewNarrowFromUtf8(const std::string& text);

}  // namespace vo::os
