// Text to numbers. Every routine reports in one NumFlags word (runtime/numflags.h): the
// caller's option bits stay in it and the routine adds the status bits it finds.
// Reals are read in the syntax of the C library's strtod in the "C" locale, whatever the
// process locale is; integers either by rounding a parsed real or by the strict integer
// parser, which reads digits itself (with radix prefixes 0x, 0b, 0o when asked to).
#pragma once

#include <locale.h>

#include "runtime/vo_types.h"

VO_API f64 StringToReal(const wch* text, u32* flags, u64* consumed, u32 reserved);
VO_API f64 StringToRealA(const char* text, u32* flags, u64* consumed, u32 reserved);
VO_API u64 NumberOfRealItemsInString(const wch* text, u64* consumed);
VO_API u64 NumberOfRealItemsInStringA(const char* text, u64* consumed);

VO_API u32 StringToDword(const wch* text, u32* flags, u64* consumed, u32 reserved);
VO_API u32 StringToDwordA(const char* text, u32* flags, u64* consumed, u32 reserved);
VO_API i32 StringToLong(const wch* text, u32* flags, u64* consumed, u32 reserved);
VO_API i32 StringToLongA(const char* text, u32* flags, u64* consumed, u32 reserved);
VO_API i64 StringToQlong(const wch* text, u32* flags, u64* consumed, u32 reserved);
VO_API i64 StringToQlongA(const char* text, u32* flags, u64* consumed, u32 reserved);
VO_API u64 StringToQword(const wch* text, u32* flags, u64* consumed, u32 reserved);
VO_API u64 StringToQwordA(const char* text, u32* flags, u64* consumed, u32 reserved);

VO_API u64 StringToQwordStrict(const wch* text, u32* flags, u64* consumed);
VO_API u64 StringToQwordStrictA(const char* text, u32* flags, u64* consumed);
VO_API i64 StringToQlongStrict(const wch* text, u32* flags, u64* consumed);
VO_API i64 StringToQlongStrictA(const char* text, u32* flags, u64* consumed);
VO_API u32 StringToDwordStrict(const wch* text, u32* flags, u64* consumed);
VO_API u32 StringToDwordStrictA(const char* text, u32* flags, u64* consumed);
VO_API i32 StringToLongStrict(const wch* text, u32* flags, u64* consumed);
VO_API i32 StringToLongStrictA(const char* text, u32* flags, u64* consumed);

VO_API u32 StringTestForDword(const wch* text, u32 min, u32 max, u32* value);
VO_API u32 StringTestForDwordA(const char* text, u32 min, u32 max, u32* value);
VO_API u32 StringTestForLong(const wch* text, i32 min, i32 max, i32* value);
VO_API u32 StringTestForLongA(const char* text, i32 min, i32 max, i32* value);
VO_API u32 StringTestForQlong(const wch* text, i64 min, i64 max, i64* value);
VO_API u32 StringTestForQlongA(const char* text, i64 min, i64 max, i64* value);
VO_API u32 StringTestForQword(const wch* text, u64 min, u64 max, u64* value);
VO_API u32 StringTestForQwordA(const char* text, u64 min, u64 max, u64* value);
VO_API u32 StringTestForReal(const wch* text, f64 min, f64 max, f64* value);
VO_API u32 StringTestForRealA(const char* text, f64 min, f64 max, f64* value);

namespace vo {
// The "C" locale, made once: numbers are read (and, where the C library writes them, written)
// the same whatever the process locale is.
locale_t CLocale();
template <typename C> f64 StrToReal(const C* text, u32* flags, u64* consumed);
template <typename C> u64 StrToQwordStrict(const C* text, u32* flags, u64* consumed);
}  // namespace vo
