// Julian day numbers across the calendar switch of October 1582 and before Christ, the moon's
// phases against the reference evaluation of their formula and against observed phases, and
// the carry and borrow of file-time arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/calendar.h"
#include "runtime/special_reals.h"

namespace {

struct Date {
  i32 year, month, day;
};

TEST(JulianDay, OfDates) {
  struct Case {
    Date date;
    f64 fraction;
    f64 expected;
  } cases[] = {
      {{2000, 1, 1}, 0.5, 2451545.5},   // the day number plus the caller's fraction
      {{2000, 1, 1}, 0.0, 2451545.0},
      {{1582, 10, 15}, 0, 2299161},      // the first Gregorian day
      {{1582, 10, 4}, 0, 2299160},       // the day before it, in the Julian calendar
      {{1, 1, 1}, 0, 1721424},           // 1 January AD 1 (Julian)
      {{-4713, 1, 1}, 0, 0},             // the epoch: 1 January 4713 BC
      {{-1, 12, 31}, 0.25, 1721423.25},  // 31 December 1 BC, the day before AD 1
      {{1858, 11, 17}, 0, 2400001},      // the day the modified Julian day counts from
  };
  for (const Case& c : cases)
    EXPECT_EQ(tDateToJulianDay(c.date.year, c.date.month, c.date.day, c.fraction), c.expected)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(JulianDay, YearZeroDoesNotExist) {
  for (const Date d : {Date{0, 1, 1}, Date{0, 6, 15}, Date{0, 12, 31}}) EXPECT_TRUE(rIsNAN(tDateToJulianDay(d.year, d.month, d.day, 0)));
  // 1 January of year -1 follows 31 December of year -2.
  EXPECT_EQ(tDateToJulianDay(-1, 1, 1, 0), tDateToJulianDay(-2, 12, 31, 0) + 1);
}

TEST(JulianDay, ToDates) {
  struct Case {
    f64 julianDay;
    Date date;
    f64 fraction;
  } cases[] = {
      {2451545.75, {2000, 1, 1}, 0.75},
      {2299160, {1582, 10, 4}, 0},
      {2299161, {1582, 10, 15}, 0},
      {2299160.5, {1582, 10, 4}, 0.5},
      {1721424, {1, 1, 1}, 0},
      {1721423, {-1, 12, 31}, 0},
      {0, {-4713, 1, 1}, 0},
      {-1, {-4714, 12, 31}, 0},      // before the epoch
      {-36525.5, {-4814, 12, 31}, 0.5},
      {2400001, {1858, 11, 17}, 0},
  };
  for (const Case& c : cases) {
    i32 month = -9, day = -9, year = -9;
    f64 fraction = -9;
    tJulianDayToDate(c.julianDay, &month, &day, &year, &fraction);
    EXPECT_EQ(year, c.date.year) << c.julianDay;
    EXPECT_EQ(month, c.date.month) << c.julianDay;
    EXPECT_EQ(day, c.date.day) << c.julianDay;
    EXPECT_EQ(fraction, c.fraction) << c.julianDay;
  }
}

// The calendar in force: Julian up to 4 October 1582 (every fourth year a leap year, 1 BC,
// 5 BC, ... among them), Gregorian from 15 October 1582; the ten days between do not exist.
bool IsLeapYear(i32 year) {
  if (year < 0) return (year + 1) % 4 == 0;
  if (year <= 1582) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

i32 DaysIn(i32 year, i32 month) {
  static constexpr i32 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Every day from 1 January 4000 BC to 31 December 2400 follows the one before it, and each
// day number gives back its date.
TEST(JulianDay, EveryDayFrom4000BcTo2400RoundTrips) {
  f64 expected = tDateToJulianDay(-4000, 1, 1, 0);
  ASSERT_EQ(expected, 260424);
  u64 mismatches = 0;
  for (i32 year = -4000; year <= 2400; ++year) {
    if (year == 0) continue;
    for (i32 month = 1; month <= 12; ++month) {
      for (i32 day = 1; day <= DaysIn(year, month); ++day) {
        if (year == 1582 && month == 10 && day > 4 && day < 15) continue;
        const f64 julianDay = tDateToJulianDay(year, month, day, 0.25);
        i32 m = 0, d = 0, y = 0;
        f64 fraction = 0;
        tJulianDayToDate(julianDay, &m, &d, &y, &fraction);
        const bool ok = julianDay == expected + 0.25 && y == year && m == month && d == day && fraction == 0.25;
        if (!ok && ++mismatches <= 5)
          ADD_FAILURE() << year << "-" << month << "-" << day << ": " << julianDay << " -> " << y << "-" << m << "-" << d;
        expected += 1;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(expected, tDateToJulianDay(2401, 1, 1, 0));
}

TEST(JulianDay, DayNumbersWithoutADateAreRefused) {
  for (const f64 julianDay : {vo::kNaN, vo::kPlsInf, -1e300}) {
    i32 month = -9, day = -9, year = -9;
    f64 fraction = 0;
    tJulianDayToDate(julianDay, &month, &day, &year, &fraction);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_TRUE(rIsNAN(fraction));
  }
}

struct MoonCase {
  i32 n, phase;
  u32 day;
  f64 fraction;
};

const MoonCase kMoonReference[] = {
#include "moon_phases_reference.inc"
};

TEST(MoonPhases, FollowTheirFormula) {
  for (const MoonCase& c : kMoonReference) {
    u32 day = 0;
    f64 fraction = -1;
    tMoonPhases(c.n, c.phase, &day, &fraction);
    EXPECT_EQ(day, c.day) << c.n << " " << c.phase;
    EXPECT_NEAR(fraction, c.fraction, 1e-9) << c.n << " " << c.phase;
  }
}

// The formula keeps to the observed phases within a quarter of a day (Julian dates, days
// beginning at noon, universal time).
TEST(MoonPhases, MatchObservedPhases) {
  struct Observed {
    i32 n, phase;
    f64 julianDate;
  } observed[] = {
      {0, 0, 2415021.078},     // new moon, 1 January 1900, 13:52
      {1237, 0, 2451550.260},  // new moon, 6 January 2000, 18:14
      {1237, 1, 2451558.065},  // first quarter, 14 January 2000, 13:34
      {1237, 2, 2451564.694},  // full moon (a total eclipse), 21 January 2000, 04:40
      {1237, 3, 2451571.831},  // last quarter, 28 January 2000, 07:57
      {1472, 2, 2458504.720},  // full moon (a total eclipse), 21 January 2019, 05:16
  };
  for (const Observed& o : observed) {
    u32 day = 0;
    f64 fraction = 0;
    tMoonPhases(o.n, o.phase, &day, &fraction);
    EXPECT_NEAR(day + fraction, o.julianDate, 0.25) << o.n << " " << o.phase;
  }
}

TEST(FileTimes, CarryAndBorrowBetweenTheWords) {
  struct Case {
    OsFileTime a, b, sum, difference;
  } cases[] = {
      {{0xFFFFFFFFu, 7}, {1, 0}, {0, 8}, {0xFFFFFFFEu, 7}},             // the sum carries
      {{0, 8}, {1, 0}, {1, 8}, {0xFFFFFFFFu, 7}},                       // the difference borrows
      {{0x80000000u, 1}, {0x80000000u, 2}, {0, 4}, {0, 0xFFFFFFFFu}},   // both, and a - b below 0 wraps
      {{5, 3}, {5, 3}, {10, 6}, {0, 0}},
      {{0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 0}, {0, 0}, {0xFFFFFFFEu, 0xFFFFFFFFu}},  // 2^64 wraps to 0
  };
  for (const Case& c : cases) {
    OsFileTime sum{}, difference{};
    tFileTimesSum(&c.a, &c.b, &sum);
    tFileTimesDifference(&c.a, &c.b, &difference);
    EXPECT_EQ(sum.low, c.sum.low);
    EXPECT_EQ(sum.high, c.sum.high);
    EXPECT_EQ(difference.low, c.difference.low);
    EXPECT_EQ(difference.high, c.difference.high);
    // The words agree with 64-bit arithmetic, also when the result is written over a.
    const u64 a = u64{c.a.high} << 32 | c.a.low, b = u64{c.b.high} << 32 | c.b.low;
    OsFileTime inPlace = c.a;
    tFileTimesSum(&inPlace, &c.b, &inPlace);
    EXPECT_EQ(u64{inPlace.high} << 32 | inPlace.low, a + b);
    inPlace = c.a;
    tFileTimesDifference(&inPlace, &c.b, &inPlace);
    EXPECT_EQ(u64{inPlace.high} << 32 | inPlace.low, a - b);
  }
}

}  // namespace
