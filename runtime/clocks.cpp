#include "runtime/clocks.h"

#include <ctime>

VO_API void tOsLocalTime(OsDateTime* time) {
  if (!time) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  time->year = static_cast<u16>(local.tm_year + 1900);
  time->month = static_cast<u16>(local.tm_mon + 1);
  time->dayOfWeek = static_cast<u16>(local.tm_wday);
  time->day = static_cast<u16>(local.tm_mday);
  time->hour = static_cast<u16>(local.tm_hour);
  time->minute = static_cast<u16>(local.tm_min);
  // A leap second reads as the last ordinary second of its minute.
  time->second = static_cast<u16>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time->millisecond = static_cast<u16>(now.tv_nsec / 1000000);
}
