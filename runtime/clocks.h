// The system's clocks as the library's date-time record.
#pragma once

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

// The local date and time (the time zone of the process).
VO_API void tOsLocalTime(OsDateTime* time);
