/*
 * Sets up, releases and edits the flags of task records, and reads their comma-separated parameter
 * items as text, unsigned, signed or real numbers. Each numeric reader takes an owned, groomed
 * copy of the item, parses it, releases it and returns a fixed value when the item is missing or
 * empty. GetEvpIpointEpoint builds a point window on the unsigned reader, and
 * NumberWithTrailingText walks the raw items to find one the readers would cut short.
 */
#include "framework/engine/evp.h"

#include <cstring>

#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/string_edit.h"
#include "runtime/strings.h"
#include "runtime/special_reals.h"

namespace {

// Returned for values from 2^64 on: one below all ones, so it is never taken for a missing item.
constexpr u64 kQwordAtOrAbove2p64 = 0xFFFFFFFFFFFFFFFEull;
constexpr i64 kMissingQlong = INT64_MIN;

// Parameter item i, groomed (blanks and control characters tidied); null when there are
// fewer items. The caller releases it.
char* NewGroomedItem(const Evp* record, u64 i) {
  char* item = NewGetEvpParameterAsString(record, i);
  if (item) StringGroomA(item, 0);
  return item;
}

bool IsEmptyItem(const char* item) { return !item || item[0] == 0; }

}  // namespace

VO_API void InitEvp(Evp* record) {
  if (!record) return;
  *record = Evp{};
  // All ones in id, zone and block mean no task and every child; scale starts as the neutral
  // factor.
  record->id = VO_ALL;
  record->zone = VO_ALL;
  record->block = VO_ALL;
  record->scale = 1.0;
}

void vo::ReleaseEvp(Evp* record) {
  if (!record) return;
  Kill(record->label);
  Kill(record->parameters);
  Kill(record->report);
  Kill(record->coefs);
  // The count goes to 0 with the released coefficients.
  record->coefCount = 0;
}

VO_API u32 SetEvpFlags(Evp* record, u32 mask) {
  if (!record) return 0;
  record->flags |= mask;
  return record->flags;
}

VO_API u32 ClearEvpFlags(Evp* record, u32 mask) {
  if (!record) return 0;
  record->flags &= ~mask;
  return record->flags;
}

VO_API u32 TestEvpFlags(const Evp* record, u32 mask) { return record ? (record->flags & mask) : 0; }

VO_API char* NewGetEvpParameterAsString(const Evp* record, u64 i) {
  if (!record || !record->parameters) return nullptr;
  return NewCopyStringItemA(record->parameters, i, ',');
}

// The reader rounds a real half away from zero. A negative value and a text that is no number
// both come back as 0 with the underflow flag; only the negative one means "missing".
VO_API u64 GetEvpParameterAsQword(const Evp* record, u64 i) {
  char* item = NewGroomedItem(record, i);
  u64 value = VO_ALL;
  if (!IsEmptyItem(item)) {
    u32 flags = 0;
    value = StringToQwordA(item, &flags, nullptr, 0);
    if (flags & NUM_U64OVERFLOW_ABOVE) {
      value = kQwordAtOrAbove2p64;
    } else if (flags & NUM_U64OVERFLOW_BELOW) {
      // Both a negative number and a non-number set the underflow flag; reading the item as a real
      // tells them apart: "-3" gives -3, so all ones, while a text that reads as NaN gives 0.
      u32 realFlags = 0;
      const f64 real = StringToRealA(item, &realFlags, nullptr, 0);
      value = rIsNAN(real) ? 0 : VO_ALL;
    }
  }
  Kill(item);
  return value;
}

VO_API i64 GetEvpParameterAsQlong(const Evp* record, u64 i) {
  char* item = NewGroomedItem(record, i);
  i64 value = kMissingQlong;
  if (!IsEmptyItem(item)) {
    u32 flags = 0;
    value = StringToQlongA(item, &flags, nullptr, 0);
  }
  Kill(item);
  return value;
}

VO_API f64 GetEvpParameterAsReal(const Evp* record, u64 i) {
  char* item = NewGroomedItem(record, i);
  f64 value = ___NAN;
  if (!IsEmptyItem(item)) {
    u32 flags = 0;
    value = StringToRealA(item, &flags, nullptr, 0);
  }
  Kill(item);
  return value;
}

VO_API u64 GetEvpIpointEpoint(const Evp* record, u64* first, u64* last, u64 n) {
  u64 i = GetEvpParameterAsQword(record, 0);
  u64 e = GetEvpParameterAsQword(record, 1);
  if (n == 0) {
    if (first) *first = 0;
    if (last) *last = 0;
    return 0;
  }
  // With n = 100 and items "150,20": i becomes 99, e stays 20, the swap gives 20..99 and the
  // length is 80.
  if (i == VO_ALL) i = 0;
  else if (i > n - 1) i = n - 1;
  if (e == VO_ALL || e > n - 1) e = n - 1;
  if (i > e) {
    const u64 t = i;
    i = e;
    e = t;
  }
  if (first) *first = i;
  if (last) *last = e;
  return e - i + 1;
}

// One walk over the items, each groomed as the accessors groom it.
std::string vo::NumberWithTrailingText(const Evp* record) {
  if (!record || !record->parameters) return {};
  for (const char* at = record->parameters;;) {
    const char* comma = std::strchr(at, ',');
    std::string item = comma ? std::string(at, comma) : std::string(at);
    StringGroomA(item.data(), 0);
    // Grooming may shorten the text in place; cutting at its terminator keeps the empty check true
    // to the groomed item.
    item.resize(std::strlen(item.c_str()));
    u32 flags = 0;
    if (!item.empty()) StringToRealA(item.c_str(), &flags, nullptr, 0);
    // "5 6" qualifies: it is a defined number followed by an illegal character.
    if (!item.empty() && !(flags & NUM_UNDEFINED) && (flags & NUM_ILLEGALCHAR)) return item;
    if (!comma) return {};
    at = comma + 1;
  }
}
