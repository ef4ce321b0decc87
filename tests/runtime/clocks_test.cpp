// The system's clocks against the C library's, the locale texts of a date and a time in the
// user's locale, the date-time stamp and the waits that do not sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <ctime>
#include <optional>
#include <string>

#include "runtime/clocks.h"
#include "runtime/memory.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/os/utf.h"

namespace {

// Sets an environment variable for the scope and puts the old value back (the time zone
// is read again afterwards).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Narrow(wch* text) {
  std::string utf8 = text ? vo::os::ToUtf8(text) : "(null)";
  KillString(reinterpret_cast<void**>(&text));
  return utf8;
}

std::string Narrow(char* text) {
  std::string copy = text ? text : "(null)";
  KillStringA(reinterpret_cast<void**>(&text));
  return copy;
}

void ExpectRecordOf(const OsDateTime& record, const std::tm& expected) {
  EXPECT_EQ(record.year, expected.tm_year + 1900);
  EXPECT_EQ(record.month, expected.tm_mon + 1);
  EXPECT_EQ(record.day, expected.tm_mday);
  EXPECT_EQ(record.dayOfWeek, expected.tm_wday);
  EXPECT_EQ(record.hour, expected.tm_hour);
  EXPECT_EQ(record.minute, expected.tm_min);
  EXPECT_EQ(record.second, expected.tm_sec);
  EXPECT_LT(record.millisecond, 1000);
}

// The second of the clock the library reads. std::time() may read a coarser clock that
// lags it by a few milliseconds, so a bracket made of it can miss a boundary just crossed.
std::time_t RealtimeSecond() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(Clocks, LocalTimeMatchesTheSystemClock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = RealtimeSecond();
    OsDateTime now{};
    tOsLocalTime(&now);
    if (RealtimeSecond() != before) continue;  // a second boundary passed meanwhile
    std::tm local{};
    ::localtime_r(&before, &local);
    ExpectRecordOf(now, local);
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

// In a time zone of its own, the universal time and the file time stay the universal ones.
TEST(Clocks, UniversalTimeAndFileTimeIgnoreTheTimeZone) {
  const ScopedVariable zone("TZ", "XST-5");
  ::tzset();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = RealtimeSecond();
    OsDateTime universal{}, local{};
    OsFileTime file{};
    tOsUniversalTime(&universal);
    tOsLocalTime(&local);
    tOsSystemTimeAsFileTime(&file);
    if (RealtimeSecond() != before) continue;
    std::tm expected{};
    ::gmtime_r(&before, &expected);
    ExpectRecordOf(universal, expected);
    EXPECT_EQ((local.hour + 24 - universal.hour) % 24, 5);
    // 100-ns units since 1601: 11644473600 seconds before the Unix epoch.
    const u64 ticks = u64{file.high} << 32 | file.low;
    EXPECT_EQ(static_cast<i64>(ticks / 10000000) - 11644473600, static_cast<i64>(before));
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

TEST(Clocks, SessionTimeAndCounterAdvance) {
  timespec boot{};
  ::clock_gettime(CLOCK_BOOTTIME, &boot);
  const u64 session = tOsSessionTimeInMs();
  EXPECT_GE(session, u64(boot.tv_sec) * 1000);
  EXPECT_LT(session, u64(boot.tv_sec + 60) * 1000);
  i64 frequency = 0, first = 0, second = 0;
  ASSERT_TRUE(tOsPerformanceClock(&frequency));
  EXPECT_EQ(frequency, 1000000000);
  ASSERT_TRUE(tOsPerformanceCount(&first));
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) {
  }
  ASSERT_TRUE(tOsPerformanceCount(&second));
  EXPECT_GE(second - first, 2000000);  // the counter saw the two milliseconds go by
  EXPECT_FALSE(tOsPerformanceClock(nullptr));
  EXPECT_FALSE(tOsPerformanceCount(nullptr));
}

// ---- Locale texts -----------------------------------------------------------------------

constexpr OsDateTime kSecondOfJanuary = {2000, 1, 0, 2, 13, 4, 5, 678};

bool LocaleExists(const char* name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
  if (locale) ::freelocale(locale);
  return locale != nullptr;
}

TEST(LocaleTexts, FollowTheUsersLocale) {
  struct Case {
    const char* locale;
    const char* date;
    const char* time;
  } cases[] = {
      {"C", "01/02/00", "13:04:05"},
      {"de_DE.UTF-8", "02.01.2000", "13:04:05"},
  };
  std::string missing;
  for (const Case& c : cases) {
    if (!LocaleExists(c.locale)) {
      missing += std::string(" ") + c.locale;
      continue;
    }
    const ScopedVariable all("LC_ALL", c.locale);
    wch wide[32];
    char narrow[32];
    const i32 dateSize = static_cast<i32>(std::string(c.date).size() + 1);
    const i32 timeSize = static_cast<i32>(std::string(c.time).size() + 1);
    EXPECT_EQ(tOsDateFormat(&kSecondOfJanuary, wide, 32), dateSize) << c.locale;
    EXPECT_EQ(vo::os::ToUtf8(wide), c.date);
    EXPECT_EQ(tOsDateFormatA(&kSecondOfJanuary, narrow, 32), dateSize) << c.locale;
    EXPECT_STREQ(narrow, c.date);
    EXPECT_EQ(tOsTimeFormat(&kSecondOfJanuary, wide, 32), timeSize) << c.locale;
    EXPECT_EQ(vo::os::ToUtf8(wide), c.time);
    EXPECT_EQ(tOsTimeFormatA(&kSecondOfJanuary, narrow, 32), timeSize) << c.locale;
    EXPECT_STREQ(narrow, c.time);
  }
  if (!missing.empty()) GTEST_SKIP() << "not installed (the test command makes them):" << missing;
}

TEST(LocaleTexts, RefuseInvalidRecordsAndShortBuffers) {
  const ScopedVariable all("LC_ALL", "C");
  wch wide[16];
  char narrow[16];
  // The text and its terminator fit exactly, or not at all.
  EXPECT_EQ(tOsDateFormat(&kSecondOfJanuary, wide, 9), 9);
  EXPECT_EQ(tOsDateFormat(&kSecondOfJanuary, wide, 8), 0);
  EXPECT_EQ(tOsTimeFormatA(&kSecondOfJanuary, narrow, 8), 0);
  EXPECT_EQ(tOsTimeFormatA(&kSecondOfJanuary, nullptr, 16), 0);
  struct Invalid {
    OsDateTime time;
    const char* why;
  } invalid[] = {
      {{2000, 13, 0, 1, 0, 0, 0, 0}, "month 13"},
      {{2001, 2, 0, 29, 0, 0, 0, 0}, "29 February of a common year"},
      {{1900, 2, 0, 29, 0, 0, 0, 0}, "29 February of a century year (not a leap year)"},
      {{2100, 2, 0, 29, 0, 0, 0, 0}, "29 February of a century year (not a leap year)"},
      {{2000, 1, 0, 0, 0, 0, 0, 0}, "day 0"},
      {{2000, 1, 0, 1, 24, 0, 0, 0}, "hour 24"},
      {{2000, 1, 0, 1, 0, 0, 60, 0}, "second 60"},
      {{2000, 1, 0, 1, 0, 0, 0, 1000}, "millisecond 1000"},
      {{1600, 1, 0, 1, 0, 0, 0, 0}, "before the system's first year"},
  };
  for (const Invalid& c : invalid) {
    EXPECT_EQ(tOsDateFormat(&c.time, wide, 16), 0) << c.why;
    EXPECT_EQ(tOsTimeFormatA(&c.time, narrow, 16), 0) << c.why;
  }
  // 29 February of a leap year is a date, whatever the day-of-week field says: every fourth
  // year, and every fourth century year.
  struct LeapDay {
    OsDateTime time;
    const char* text;
  } leapDays[] = {{{2000, 2, 6, 29, 0, 0, 0, 0}, "02/29/00"},
                  {{2024, 2, 0, 29, 0, 0, 0, 0}, "02/29/24"},
                  {{2400, 2, 0, 29, 0, 0, 0, 0}, "02/29/00"}};
  for (const LeapDay& c : leapDays) {
    EXPECT_EQ(tOsDateFormatA(&c.time, narrow, 16), 9) << c.text;
    EXPECT_STREQ(narrow, c.text);
  }
}

// The current local date and time, read until no second boundary passed meanwhile.
template <typename Read>
auto AtOneInstant(Read read) {
  for (;;) {
    OsDateTime before{}, after{};
    tOsLocalTime(&before);
    auto result = read();
    tOsLocalTime(&after);
    if (before.second == after.second) return std::make_pair(result, before);
  }
}

TEST(LocaleTexts, NullRecordMeansNow) {
  const ScopedVariable all("LC_ALL", "C");
  const auto [text, now] = AtOneInstant([] {
    char buffer[32] = {};
    return tOsTimeFormatA(nullptr, buffer, 32) == 9 ? std::string(buffer) : std::string("failed");
  });
  char expected[64];
  std::snprintf(expected, sizeof expected, "%02u:%02u:%02u", now.hour, now.minute, now.second);
  EXPECT_EQ(text, expected);
}

// Whether the text has the shape: a '9' of the shape stands for any digit.
bool HasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(ClockStamp, WritesTheDateAndTimeItsFormatAsksFor) {
  const ScopedVariable all("LC_ALL", "C");
  const std::string date = "99/99/99", time = "99:99:99";
  struct Case {
    const char16_t* wide;
    const char* narrow;
    std::string shape;
  } cases[] = {
      {u"t", "t", time},
      {u"dt, ", "dt, ", date + " " + time},
      {nullptr, nullptr, date + " " + time},  // null and empty mean "dt, "
      {u"", "", date + " " + time},
      {u"d", "d", date},
      {u"td,--", "td,--", "--" + time + date},  // the separator goes before each time
      {u"dxt", "dxt", date + time},             // other letters add nothing
      {u"tt,/,", "tt,/,", "/," + time + "/," + time},
      {u",x", ",x", "(null)"},  // nothing asked for: no string
      {u"x", "x", "(null)"},
  };
  for (const Case& c : cases) {
    const std::string wide = Narrow(NewStringFromOsClock(c.wide)), narrow = Narrow(NewStringFromOsClockA(c.narrow));
    EXPECT_TRUE(HasShape(wide, c.shape)) << wide << " for " << c.shape;
    EXPECT_TRUE(HasShape(narrow, c.shape)) << narrow << " for " << c.shape;
  }
  // The date and time are those of the moment of the call.
  const auto [stamp, now] = AtOneInstant([] { return Narrow(NewStringFromOsClockA("dt, ")); });
  char expected[64];
  std::snprintf(expected, sizeof expected, "%02u/%02u/%02u %02u:%02u:%02u", now.month, now.day, now.year % 100, now.hour,
                now.minute, now.second);
  EXPECT_EQ(stamp, expected);
}

// ---- Waits ------------------------------------------------------------------------------

TEST(Waits, ZeroWaitsReturnAtOnce) {
  vo::os::ScriptedUiResponder ui;
  EXPECT_EQ(tOsWaitInMs(0, false), 0u);
  EXPECT_EQ(tOsWaitInMs(0, true), 0u);
  EXPECT_TRUE(ui.Of(vo::os::UiRequest::kPumpEvents).empty());  // no pass was made
  EXPECT_EQ(tWaitInMicroSec(0), 1u);
}

TEST(Waits, LastAtLeastTheirTime) {
  vo::os::ScriptedUiResponder ui;
  auto start = std::chrono::steady_clock::now();
  EXPECT_GE(tOsWaitInMs(3, false), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
  // Pumping, the result is the number of messages: the scripted queue is always empty.
  EXPECT_EQ(tOsWaitInMs(3, true), 0u);
  EXPECT_FALSE(ui.Of(vo::os::UiRequest::kPumpEvents).empty());
  start = std::chrono::steady_clock::now();
  EXPECT_GE(tWaitInMicroSec(200), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(200));
}

}  // namespace
