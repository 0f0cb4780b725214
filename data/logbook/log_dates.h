#pragma once

#include <cstdint>
#include <optional>

namespace sonarch {

// The log book keeps a date as the count of days since 28 December 1800 and
// a time of day as hundredths of a second after midnight plus one; 0 in
// either means "not set".
struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// None for a date that does not exist or lies before 1 January 1801.
[[nodiscard]] std::optional<int64_t> LogDate(const CivilDate& date);
[[nodiscard]] CivilDate CivilOf(int64_t logDate);

// None for a time outside 00:00:00 .. 23:59:59.
[[nodiscard]] std::optional<int64_t> LogTime(int hours, int minutes, int seconds);
// Seconds after midnight of a stored time (0 for "not set").
[[nodiscard]] int SecondsOf(int64_t logTime);

}  // namespace sonarch
