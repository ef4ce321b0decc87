// The request records of the data-set query and parameter commands (LC_GET_PARAMETER,
// LC_SET_PARAMETER, LC_SET_STATE). The commands address a data set by its index among the
// data root's children; their handlers are declared with the dispatch table
// (framework/commands/command_table.h).
#pragma once

#include "runtime/vo_types.h"

// Argument of LC_GET_PARAMETER and LC_SET_PARAMETER: four 64-bit words.
struct ParamRequest {
  u64 set;            // data-set index; for LC_SET_PARAMETER all ones means every set
  const char* key;
  u64 unused;         // not read by these commands
  const char* value;  // LC_SET_PARAMETER only
};

// Argument of LC_SET_STATE.
struct StateRequest {
  u64 set;
  const u32* state;  // the new processing-state word
  u64 unused[2];
};

// Bits of the identifier LC_EXTRACT_BLOCK takes (the layout of a canvas identifier).
inline constexpr u64 kExtractSetMask = 0xFFF;
inline constexpr u32 kExtractBlockShift = 12;
inline constexpr u64 kExtractBlockMask = 0xFFFFF;
