// Calendar arithmetic on Julian day numbers (the Julian calendar up to 4 October 1582, the
// Gregorian one from 15 October 1582), the dates of the moon's phases, and 64-bit arithmetic
// on file times kept as two 32-bit words.
#pragma once

#include "runtime/vo_types.h"

// A file time: 100-ns intervals since 1 January 1601 (UTC), low word first.
struct OsFileTime {
  u32 low;
  u32 high;
};

// The day number of a date plus the caller's fraction of a day. Negative years are years
// before Christ (-1 is 1 BC); year 0 does not exist and gives ___NAN.
VO_API f64 tDateToJulianDay(i32 year, i32 month, i32 day, f64 fraction);
// The inverse: the date of the day number floor(julianDay), and julianDay minus that floor.
VO_API void tJulianDayToDate(f64 julianDay, i32* month, i32* day, i32* year, f64* fraction);
// The day and fraction of phase (0 new moon, 1 first quarter, 2 full moon, 3 last quarter)
// of lunation n, counted from the new moon of January 1900.
VO_API void tMoonPhases(i32 n, i32 phase, u32* julianDay, f64* fraction);
// result = a - b and result = a + b, with borrow and carry between the words; result may be a or b.
VO_API void tFileTimesDifference(const OsFileTime* a, const OsFileTime* b, OsFileTime* result);
VO_API void tFileTimesSum(const OsFileTime* a, const OsFileTime* b, OsFileTime* result);
