// The library's printf-style formatting engine, once for wide text and once for 8-bit text
// (one implementation over the code-unit type).
//
// Conversion grammar: '%' [flag] [width|*] [.precision|.*] [& [d]] [h|hh|l|ll|l d] letter
// [§rows [§columns]]. Integers (d i u o x X) are always written in decimal; f F e write the
// scientific form and g G a A the fixed form (runtime/formatters.h); E and r a real, or with
// a § suffix of more than one element a column-major matrix of doubles; C a complex value or
// matrix, Z a complex value, Q a rational; c a character, s and S strings, p a pointer, n
// stores the length produced so far. '&' passes the argument by pointer, optionally with the
// element size 2^d. An invalid conversion (an unknown letter, or a length modifier L, j, t
// or z) is written as '%' and its last character. The § mark is U+00A7 in wide text and the
// byte 0xA7 in 8-bit text.
//
// Differences between the twins: the wide engine widens 8-bit strings for s and takes wide
// strings for S; the 8-bit engine takes 8-bit (s) or, with size 2, wide strings narrowed
// (ls), and prints S as a pointer.
#pragma once

#include <cstdarg>

#include "runtime/formatters.h"
#include "runtime/vo_types.h"

// Parses one conversion at the '%' that text points to and returns the units consumed,
// counting the '%'; 0 (and the record untouched) for null text or a null record.
VO_API u64 ParseFormatSpec(const wch* text, vo::FormatSpec* spec);
VO_API u64 ParseFormatSpecA(const char* text, vo::FormatSpecA* spec);

VO_API wch* NewSprintf(const wch* format, ...);
VO_API char* NewSprintfA(const char* format, ...);
// Formats and appends to *target (StringAppend).
VO_API void SprintfAppend(wch** target, const wch* format, ...);
VO_API void SprintfAppendA(char** target, const char* format, ...);
// Formats into the caller's buffer: at most size - 1 units and a terminator (size all ones:
// no limit); returns the units copied.
VO_API u64 SprintfToBuffer(wch* buffer, u64 size, const wch* format, ...);
VO_API u64 SprintfToBufferA(char* buffer, u64 size, const char* format, ...);

namespace vo {

// A new string holding the formatted text, or null for a null format or an empty text.
wch* NewVsprintf(const wch* format, va_list args);
char* NewVsprintfA(const char* format, va_list args);

}  // namespace vo
