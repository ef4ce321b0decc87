/*
 * Converts between calendar dates and Julian day numbers with floor and truncation formulas that
 * switch from the Julian to the Gregorian rule at 15 October 1582, estimates the day of a moon
 * phase from a lunation count, and adds or subtracts two-word file times with carry and borrow.
 * Nothing here keeps state, and every output pointer may be null, since Store skips null targets.
 */
#include "runtime/calendar.h"

#include <cmath>

#include "runtime/integer_rounding.h"
#include "runtime/special_reals.h"

namespace {

// 15 October 1582, the first Gregorian day, as day + 31 (month + 12 year), and its day number.
constexpr i64 kGregorianStartKey = 15 + 31 * (10 + 12 * 1582);
constexpr i64 kGregorianStartDay = 2299161;
// Day numbers beyond this have years that do not fit the i32 fields.
constexpr f64 kLargestDayNumber = 549755813888.0;  // 2^39
constexpr f64 kRadiansPerDegree = 0.017453292519943295;

// The conversions truncate towards zero, as the calendar rules are written.
i64 Trunc(f64 x) { return iSymFloor(x); }

template <typename T>
void Store(T* target, T value) {
  if (target) *target = value;
}

}  // namespace

VO_API f64 tDateToJulianDay(i32 year, i32 month, i32 day, f64 fraction) {
  if (year == 0) return ___NAN;
  // Years before Christ move up by one, so 1 BC becomes year 0 and -2 becomes -1, closing the gap
  // of the missing year 0.
  i64 y = year < 0 ? i64{year} + 1 : i64{year};
  i64 m = month;
  // January and February count as months 13 and 14 of the previous year, so leap day falls at the
  // end of the shifted year; after the shift, m is month + 1, from 4 for March to 15 for February.
  if (m < 3) {
    --y;
    m += 13;
  } else {
    m += 1;
  }
  i64 jul = Trunc(std::floor(365.25 * f64(y)) + std::floor(30.6001 * f64(m)) + f64(day) + 1720995.0);
  // From 15 October 1582 on, the correction 2 - a + a/4 removes the skipped century leap days, a
  // being the century of the shifted year. For 2000-01-01: y = 1999, m = 14, 730134 + 428 + 1 +
  // 1720995 = 2451558, a = 19, and 2 - 19 + 4 = -13 gives 2451545.
  if (i64{day} + 31 * (i64{month} + 12 * i64{year}) >= kGregorianStartKey) {
    const i64 a = Trunc(0.01 * f64(y));
    jul += 2 - a + Trunc(0.25 * f64(a));
  }
  return f64(jul) + fraction;
}

VO_API void tJulianDayToDate(f64 julianDay, i32* month, i32* day, i32* year, f64* fraction) {
  if (vo::IsNaN(julianDay) || std::fabs(julianDay) >= kLargestDayNumber) {
    Store(month, 0);
    Store(day, 0);
    Store(year, 0);
    Store(fraction, ___NAN);
    return;
  }
  const f64 whole = std::floor(julianDay);
  const i64 j = Trunc(whole);
  i64 a = j;
  // From the Gregorian start, alpha counts the century corrections, and a becomes the day number
  // the same day has in the Julian calendar, so the rest runs as Julian arithmetic.
  if (j >= kGregorianStartDay) {
    const i64 alpha = Trunc((f64(j) - 1867216.25) / 36524.25);
    a = j + 1 + alpha - Trunc(0.25 * f64(alpha));
  } else if (j < 0) {
    a = j + 36525 * (1 - j / 36525);
  }
  const i64 b = a + 1524;
  // c is the year of a calendar starting in March, d the days before that year, e the month on the
  // 30.6001 scale, and dd the day of the month that is left over.
  const i64 c = Trunc(6680.0 + (f64(b - 2439870) - 122.1) / 365.25);
  const i64 d = Trunc(f64(365 * c) + 0.25 * f64(c));
  const i64 e = Trunc(f64(b - d) / 30.6001);
  const i64 dd = b - d - Trunc(30.6001 * f64(e));
  i64 mm = e - 1;
  if (mm > 12) mm -= 12;
  i64 yy = c - 4715;
  if (mm > 2) --yy;
  // Years at or below zero step down once more, so the result skips year 0, as tDateToJulianDay
  // reads negative years.
  if (yy <= 0) --yy;
  if (j < 0) yy -= 100 * (1 - j / 36525);
  Store(month, i32(mm));
  Store(day, i32(dd));
  Store(year, i32(yy));
  Store(fraction, julianDay - whole);
}

VO_API void tMoonPhases(i32 n, i32 phase, u32* julianDay, f64* fraction) {
  // A phase of 5 reads as 1, the first quarter; c counts lunations in quarters.
  const i32 p = phase % 4;
  const f64 c = f64(n) + f64(p) / 4.0;
  const f64 t = c / 1236.85;
  const f64 t2 = t * t;
  const f64 sunAnomaly = 359.2242 + 29.105356 * c;
  const f64 moonAnomaly = 306.0253 + 385.816918 * c + 0.01073 * t2;
  f64 x = 0.75933 + 1.53058868 * c + (0.0001178 - 1.55e-7 * t) * t2;
  // New and full moons take one pair of periodic corrections, and the quarters take the other.
  if (p == 0 || p == 2) {
    x += (0.1734 - 0.000393 * t) * std::sin(kRadiansPerDegree * sunAnomaly) -
         0.4068 * std::sin(kRadiansPerDegree * moonAnomaly);
  } else {
    x += (0.1721 - 0.0004 * t) * std::sin(kRadiansPerDegree * sunAnomaly) -
         0.628 * std::sin(kRadiansPerDegree * moonAnomaly);
  }
  // x is split into whole days and a fraction; a negative x uses ceil(x - 1), so x = -0.3 gives -1
  // and a fraction of 0.7.
  const f64 days = x >= 0 ? std::floor(x) : std::ceil(x - 1);
  // Each lunation adds 28 days and each quarter adds 7; the whole part of x supplies the rest. The
  // cast keeps the low 32 bits.
  const i64 day = 2415020 + 28 * i64{n} + 7 * i64{p} + Trunc(days);
  Store(julianDay, static_cast<u32>(day));
  Store(fraction, x - days);
}

// The words are read before any is written, so that the result may be one of the operands.
VO_API void tFileTimesDifference(const OsFileTime* a, const OsFileTime* b, OsFileTime* result) {
  if (!a || !b || !result) return;
  const u32 aLow = a->low;
  const u32 low = aLow - b->low;
  // A borrow shows as the low word wrapping above aLow; for example, 5 - 7 wraps to 0xFFFFFFFE, so
  // one more is taken from the high words.
  const u32 high = a->high - b->high - (low > aLow ? 1u : 0u);
  result->low = low;
  result->high = high;
}

VO_API void tFileTimesSum(const OsFileTime* a, const OsFileTime* b, OsFileTime* result) {
  // Nothing is written when any pointer is null.
  if (!a || !b || !result) return;
  const u32 aLow = a->low;
  const u32 low = aLow + b->low;
  // A carry shows as the wrapped sum falling below aLow; for example, 0xFFFFFFFF + 2 gives 1, so
  // one is added to the high words.
  const u32 high = a->high + b->high + (low < aLow ? 1u : 0u);
  result->low = low;
  result->high = high;
}
