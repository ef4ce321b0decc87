// Fixed-width integer names, the export markers and the status codes shared by every folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/status_table.h"

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using f32 = float;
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

// Every status code by name (the list with the texts is runtime/status_table.h).
#define VO_STATUS_CONSTANT(name, code, text) inline constexpr ErrorCode name = code;
VO_STATUS_TABLE(VO_STATUS_CONSTANT)
#undef VO_STATUS_CONSTANT

inline constexpr ErrorCode VO_STATUS_CODE_MASK = 0x7FFFF;  // the code proper; the texts ignore the bits above
inline constexpr ErrorCode VO_STATUS_RESOURCE = 0x80000;   // set on top of a code for a failure of the resource kind
inline constexpr ErrorCode VO_ERR_ALLOC = VO_ERR_ALLOCATION | VO_STATUS_RESOURCE;  // every refused allocation: 0x80001

inline constexpr u64 VO_ALL = ~u64{0};  // "none" or "every one" for an index or count
