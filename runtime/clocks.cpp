/*
 * Reads the system clocks into date records, file times and millisecond and nanosecond counts,
 * formats dates and times in the user's locale, and busy-waits. A text goes from a record through
 * ToCalendar to wcsftime_l under a cached locale, then to UTF-16, then to the caller's width;
 * NewClockStamp joins such texts after a layout of letters. Locales are loaded once for each
 * LOCPATH and name, and kept in a list guarded by a mutex.
 */
#include "runtime/clocks.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/desktop_windows.h"
#include "runtime/errors.h"
#include "runtime/os/last_error.h"
#include "runtime/os/process.h"
#include "runtime/os/utf.h"
#include "runtime/strings.h"

namespace {

// The result of clock_gettime is not checked; a failed read leaves the zeroed timespec.
timespec ReadClock(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return now;
}

// The real-time clock as a record, in the calendar of the conversion (local or universal).
void ReadDateTime(std::tm* (*convert)(const std::time_t*, std::tm*), OsDateTime* time) {
  if (!time) return;
  const timespec now = ReadClock(CLOCK_REALTIME);
  std::tm calendar{};
  convert(&now.tv_sec, &calendar);
  time->year = static_cast<u16>(calendar.tm_year + 1900);
  time->month = static_cast<u16>(calendar.tm_mon + 1);
  time->dayOfWeek = static_cast<u16>(calendar.tm_wday);
  time->day = static_cast<u16>(calendar.tm_mday);
  time->hour = static_cast<u16>(calendar.tm_hour);
  time->minute = static_cast<u16>(calendar.tm_min);
  // A leap second reads as the last ordinary second of its minute.
  time->second = static_cast<u16>(calendar.tm_sec > 59 ? 59 : calendar.tm_sec);
  // The milliseconds truncate the nanoseconds, so 999999999 ns gives 999.
  time->millisecond = static_cast<u16>(now.tv_nsec / 1000000);
}

// ---- Locale texts -----------------------------------------------------------------------

bool IsGregorianLeapYear(u32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

u32 DaysInMonth(u32 year, u32 month) {
  static constexpr u32 kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // IsValidRecord checks the month before it calls this, so month - 1 stays inside the table.
  return month == 2 && IsGregorianLeapYear(year) ? 29 : kDays[month - 1];
}

// The years the system's own records accept; the day of the week is not checked but
// computed from the date.
bool IsValidRecord(const OsDateTime& t) {
  return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
         t.day <= DaysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
         t.millisecond < 1000;
}

std::tm ToCalendar(const OsDateTime& t) {
  const f64 day = tDateToJulianDay(t.year, t.month, t.day, 0);
  const f64 newYear = tDateToJulianDay(t.year, 1, 1, 0);
  std::tm calendar{};
  calendar.tm_year = t.year - 1900;
  calendar.tm_mon = t.month - 1;
  calendar.tm_mday = t.day;
  calendar.tm_hour = t.hour;
  calendar.tm_min = t.minute;
  calendar.tm_sec = t.second;
  // The day number is whole because the fraction is 0; 2000-01-01 gives (2451545 + 1) % 7 = 6, a
  // Saturday, with Sunday counted as 0.
  calendar.tm_wday = static_cast<int>((static_cast<i64>(day) + 1) % 7);  // day 0 was a Monday
  // tm_yday is 0 for 1 January.
  calendar.tm_yday = static_cast<int>(day - newYear);
  calendar.tm_isdst = -1;
  return calendar;
}

// The locales loaded so far, by LOCPATH and name.
struct LoadedLocales {
  // The locales stay loaded until this static object is destroyed.
  ~LoadedLocales() {
    for (const auto& entry : locales) ::freelocale(entry.second);
  }
  std::mutex lock;
  std::vector<std::pair<std::string, locale_t>> locales;
};

// The user's locale for dates and times, named as the C library reads it: LC_ALL, else
// LC_TIME, else LANG; the "C" locale when none is set or the one named is not installed.
// Each locale is loaded once and kept: the C library's loader keeps part of every load.
locale_t UserTimeLocale() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    name = std::getenv(variable);
    if (name && *name) break;
    name = nullptr;
  }
  const char* folders = std::getenv("LOCPATH");
  // The newline joins LOCPATH and the name into one key, so a change to either variable at run
  // time loads another locale.
  const std::string key = std::string(folders ? folders : "") + '\n' + (name ? name : "C");
  static LoadedLocales loaded;
  const std::lock_guard<std::mutex> guard(loaded.lock);
  for (const auto& [loadedKey, locale] : loaded.locales)
    if (loadedKey == key) return locale;
  // C and POSIX skip the named load; a name that fails to load falls back to C. A null result is
  // not stored, so it is tried again on the next call.
  const bool plain = !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
  locale_t locale = plain ? nullptr : ::newlocale(LC_TIME_MASK, name, nullptr);
  if (!locale) locale = ::newlocale(LC_TIME_MASK, "C", nullptr);
  if (locale) loaded.locales.emplace_back(key, locale);
  return locale;
}

// The locale's text of a strftime picture in UTF-16. The wide formatter takes the locale's
// texts as characters, whatever the byte encoding of the locale.
std::u16string LocaleText(const OsDateTime& time, const wchar_t* picture) {
  const locale_t locale = UserTimeLocale();
  const std::tm calendar = ToCalendar(time);
  wchar_t text[256];
  // A null locale, or a text that does not fit in 256 characters, gives n = 0 and an empty string.
  const size_t n = locale ? ::wcsftime_l(text, std::size(text), picture, &calendar, locale) : 0;
  std::u16string utf16;
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = static_cast<char32_t>(text[i]);
    // A character above the basic plane becomes a surrogate pair; for example, U+1F600 gives
    // 0xD83D and 0xDE00.
    if (c < 0x10000) {
      utf16.push_back(static_cast<char16_t>(c));
    } else {
      utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return utf16;
}

template <typename C>
std::basic_string<C> InForm(std::u16string text) {
  if constexpr (sizeof(C) == 1) {
    return vo::os::ToUtf8(text);
  } else {
    // Wide callers receive the UTF-16 units unchanged.
    return text;
  }
}

constexpr const wchar_t* kDatePicture = L"%x";
constexpr const wchar_t* kTimePicture = L"%X";

template <typename C>
i32 WriteLocaleText(const OsDateTime* time, C* buffer, u32 size, const wchar_t* picture) {
  // A null time formats the current local time.
  OsDateTime t{};
  if (time) {
    t = *time;
  } else {
    tOsLocalTime(&t);
  }
  // An out-of-range record and an empty text both set OS_ERROR_INVALID_PARAMETER and return 0.
  if (!IsValidRecord(t)) {
    SetOsLastError(OS_ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::basic_string<C> text = InForm<C>(LocaleText(t, picture));
  if (text.empty()) {
    SetOsLastError(OS_ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The buffer must hold the text and its terminator: a text of 10 units needs a size of at least
  // 11, and 11 is returned.
  if (!buffer || text.size() >= size) {
    SetOsLastError(OS_ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<i32>(text.size() + 1);
}

template <typename C>
C* NewClockStamp(const C* format) {
  static constexpr C kDefault[] = {'d', 't', ',', ' ', 0};
  // The letters before the first comma choose the fields: 'd' for the date, 't' for the text after
  // the comma followed by the time. Other letters are skipped, and with no comma the separator is
  // empty. The default "dt, " gives the date, a space and the time.
  const std::basic_string_view<C> layout(format && *format ? format : kDefault);
  const u64 comma = layout.find(C(','));
  const std::basic_string_view<C> letters = layout.substr(0, comma);
  const std::basic_string_view<C> separator = comma == layout.npos ? layout.substr(layout.size()) : layout.substr(comma + 1);
  OsDateTime now{};
  tOsLocalTime(&now);
  std::basic_string<C> stamp;
  bool written = false;
  // A field that fails or does not fit in 1024 units is left out.
  C field[1024];
  for (const C letter : letters) {
    if (letter == 'd' && WriteLocaleText(&now, field, std::size(field), kDatePicture) > 0) {
      stamp += field;
      written = true;
    } else if (letter == 't' && WriteLocaleText(&now, field, std::size(field), kTimePicture) > 0) {
      stamp += separator;
      stamp += field;
      written = true;
    }
  }
  // Returns null when no field was written.
  return written ? vo::NewCopyStr(stamp.c_str()) : nullptr;
}

}  // namespace

// ---- Clocks -----------------------------------------------------------------------------

VO_API void tOsLocalTime(OsDateTime* time) { ReadDateTime(::localtime_r, time); }

VO_API void tOsUniversalTime(OsDateTime* time) { ReadDateTime(::gmtime_r, time); }

VO_API void tOsSystemTimeAsFileTime(OsFileTime* time) {
  if (!time) return;
  const u64 now = vo::os::FileTimeNow();
  // The 64-bit count is split into its low and high 32-bit words.
  time->low = static_cast<u32>(now);
  time->high = static_cast<u32>(now >> 32);
}

VO_API u64 tOsSessionTimeInMs() {
  const timespec now = ReadClock(CLOCK_BOOTTIME);
  // Counts from boot, including suspended time, with the nanoseconds truncated to milliseconds.
  return u64(now.tv_sec) * 1000u + u64(now.tv_nsec) / 1000000u;
}

// The counter counts nanoseconds of the monotonic clock.
VO_API bool tOsPerformanceClock(i64* ticksPerSecond) {
  if (!ticksPerSecond) return false;
  *ticksPerSecond = 1000000000;
  return true;
}

VO_API bool tOsPerformanceCount(i64* ticks) {
  if (!ticks) return false;
  const timespec now = ReadClock(CLOCK_MONOTONIC);
  *ticks = i64(now.tv_sec) * 1000000000 + i64(now.tv_nsec);
  return true;
}

// ---- Texts ------------------------------------------------------------------------------

VO_API i32 tOsDateFormat(const OsDateTime* time, wch* buffer, u32 size) {
  return WriteLocaleText(time, buffer, size, kDatePicture);
}

VO_API i32 tOsDateFormatA(const OsDateTime* time, char* buffer, u32 size) {
  return WriteLocaleText(time, buffer, size, kDatePicture);
}

VO_API i32 tOsTimeFormat(const OsDateTime* time, wch* buffer, u32 size) {
  return WriteLocaleText(time, buffer, size, kTimePicture);
}

VO_API i32 tOsTimeFormatA(const OsDateTime* time, char* buffer, u32 size) {
  return WriteLocaleText(time, buffer, size, kTimePicture);
}

VO_API wch* NewStringFromOsClock(const wch* format) { return NewClockStamp(format); }

VO_API char* NewStringFromOsClockA(const char* format) { return NewClockStamp(format); }

// ---- Waiting ----------------------------------------------------------------------------

VO_API u64 tOsWaitInMs(u64 milliseconds, bool pump) {
  // Spins until the span has passed and returns the number of passes, or with pump the sum of what
  // OsProcessQueuedMessages reports.
  const u64 start = tOsSessionTimeInMs();
  u64 count = 0;
  while (tOsSessionTimeInMs() - start < milliseconds) count += pump ? OsProcessQueuedMessages() : 1;
  return count;
}

VO_API u64 tWaitInMicroSec(u64 microseconds) {
  const u64 start = vo::os::FileTimeNow();
  // room caps the wait so that start plus 10 ticks of 100 ns per microsecond cannot overflow; for
  // example, 5 microseconds end 50 ticks after start.
  const u64 room = (~u64{0} - start) / 10;
  const u64 end = start + 10 * (microseconds < room ? microseconds : room);
  u64 reads = 0;
  u64 now = 0;
  // At least one read is made even for zero microseconds, so the result is at least 1.
  do {
    now = vo::os::FileTimeNow();
    ++reads;
  } while (now < end);
  return reads;
}
