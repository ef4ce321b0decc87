// Fixed-width integer names, the export markers and the status codes shared by every folder.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using f64 = double;

// Wide text is UTF-16: one char16_t per code unit.
using wch = char16_t;

// An exported routine: C linkage, visible from libvelmora.so by its plain name.
#define VO_API extern "C" __attribute__((visibility("default")))
// Visible from libvelmora.so: exported C++ classes, operators and overloads use it directly
// (C++ linkage); exported data is defined inside an extern "C" block with it.
#define VO_VISIBLE __attribute__((visibility("default")))
#define VO_CLASS VO_VISIBLE
// A second export name for a routine defined in the same file with C linkage.
#define VO_ALIAS(target) __attribute__((alias(#target)))

using ErrorCode = u32;

// Status codes used across the library (texts in errors.cpp).
enum : ErrorCode {
  VO_OK = 0,
  VO_ERR_ALLOC = 0x80001,         // code 1 "Allocation failure" with the resource bit
  VO_ERR_NOT_IMPLEMENTED = 9,     // an operation that is not offered
  VO_ERR_ILLEGAL_MODE = 11,
  VO_ERR_MISSING_INPUT = 14,
  VO_ERR_MISSING_OUTPUT = 18,
  VO_ERR_MISSING_ARGUMENTS = 22,
  VO_ERR_ILLEGAL_ARGUMENT = 26,
  VO_ERR_SIZE_MISMATCH = 32,
  VO_ERR_TOO_MANY_ITERATIONS = 39,
  VO_ERR_DIVISION_BY_ZERO = 40,
  VO_ERR_IMPOSSIBLE_TASK = 46,
  VO_ERR_FILE_SYSTEM = 48,
  VO_ERR_UNSORTED = 72,
  VO_ERR_TOO_MANY_CALLS = 73,
};

inline constexpr u64 VO_ALL = ~u64{0};  // "none" or "every one" for an index or count
