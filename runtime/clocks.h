// The system's clocks: local and universal date-time records, the time as a file time, the
// milliseconds since the system started, the high-resolution counter, the user's locale
// texts of a date and a time, a date-time stamp text and two waits that do not sleep.
#pragma once

#include "runtime/calendar.h"
#include "runtime/vo_types.h"

// A date and time, eight 16-bit fields in this order.
struct OsDateTime {
  u16 year;
  u16 month;      // 1-12
  u16 dayOfWeek;  // 0 Sunday
  u16 day;        // 1-31
  u16 hour;
  u16 minute;
  u16 second;
  u16 millisecond;
};

// The local date and time (the time zone of the process) and the universal time.
VO_API void tOsLocalTime(OsDateTime* time);
VO_API void tOsUniversalTime(OsDateTime* time);
VO_API void tOsSystemTimeAsFileTime(OsFileTime* time);
// Milliseconds since the system started, suspended time included.
VO_API u64 tOsSessionTimeInMs();
// The high-resolution counter: its ticks per second and its current value; false for a null pointer.
VO_API bool tOsPerformanceClock(i64* ticksPerSecond);
VO_API bool tOsPerformanceCount(i64* ticks);

// The date (short date format) or time of the record, or of the local time for a null
// record, in the user's locale: the number of characters written with the terminator, 0 when
// the record is not a valid date-time or the text and its terminator do not fit.
VO_API i32 tOsDateFormat(const OsDateTime* time, wch* buffer, u32 size);
VO_API i32 tOsDateFormatA(const OsDateTime* time, char* buffer, u32 size);
VO_API i32 tOsTimeFormat(const OsDateTime* time, wch* buffer, u32 size);
VO_API i32 tOsTimeFormatA(const OsDateTime* time, char* buffer, u32 size);

// A stamp of the local time: the letters before the first ',' of the format say what
// to write ('d' the date, 't' the text after the ',' and the time); null or empty means
// "dt, ". A new string, or null when nothing was written.
VO_API wch* NewStringFromOsClock(const wch* format);
VO_API char* NewStringFromOsClockA(const char* format);

// Busy waits: until tOsSessionTimeInMs has advanced by the milliseconds, draining the
// thread's queue on each pass when pump is set (the result is then the number of messages,
// otherwise the number of passes); until the system time has advanced by the microseconds
// (the result is the number of reads, at least 1).
VO_API u64 tOsWaitInMs(u64 milliseconds, bool pump);
VO_API u64 tWaitInMicroSec(u64 microseconds);
