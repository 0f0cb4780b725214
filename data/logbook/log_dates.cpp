#include "data/logbook/log_dates.h"

#include <chrono>

namespace sonarch {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kDayZero{year{1800} / 12 / 28};
constexpr int64_t kFirstDay = 4;  // 1 January 1801

}  // namespace

std::optional<int64_t> LogDate(const CivilDate& date) {
  const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  if (date.month < 1 || date.day < 1 || !ymd.ok()) return std::nullopt;
  const int64_t days = (sys_days{ymd} - kDayZero).count();
  if (days < kFirstDay) return std::nullopt;
  return days;
}

CivilDate CivilOf(int64_t logDate) {
  const year_month_day ymd{kDayZero + std::chrono::days{logDate}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::optional<int64_t> LogTime(int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    return std::nullopt;
  }
  return (hours * 3600 + minutes * 60 + seconds) * int64_t{100} + 1;
}

int SecondsOf(int64_t logTime) {
  return logTime <= 0 ? 0 : static_cast<int>((logTime - 1) / 100);
}

}  // namespace sonarch
