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

// Whether the bytes are UTF-8 text, so that they convert to UTF-16 and back unchanged.
bool IsUtf8(const std::string& text);

// A new library string (released with KillString) holding the text; never null.
wch* NewWideFromUtf8(const std::string& text);
char* NewNarrowFromUtf8(const std::string& text);

// One character at a time, for readers that take bytes as they arrive: the length of the
// sequence a lead byte announces (0 for a byte that cannot start one), and the code point of
// the sequence at s with n bytes available. A malformed or incomplete sequence gives U+FFFD
// and *used = 1, so a reader always moves on.
int Utf8SequenceLength(unsigned char lead);
char32_t DecodeUtf8(const char* s, size_t n, size_t* used);

}  // namespace vo::os
