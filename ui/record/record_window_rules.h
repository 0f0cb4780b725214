#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace sonarch {

// Times of day in hundredths of a second: 1 is midnight, kDayHundredths the
// last hundredth of the day, 0 not set.
inline constexpr uint32_t kDayHundredths = 8'640'000;
inline constexpr uint32_t kMinuteHundredths = 6'000;

struct RecordTimes {
  uint32_t start = 0;
  uint32_t stop = 0;
};

// The timed recording's window as it is to be stored, or the message that
// refuses it: 1059 when neither time is given, 1060 for 12 hours or more.
struct TimeWindowCheck {
  RecordTimes times;
  uint16_t refusal = 0;
};

// A missing start is `now`; a missing stop is 11 hours 59 minutes after the
// start. A stop at or before the start is on the next day.
[[nodiscard]] TimeWindowCheck CheckRecordTimeWindow(RecordTimes given, uint32_t now);

// The largest recording, in thousands of bytes, that leaves 100 thousand
// bytes free on a drive with `freeBytes` available.
[[nodiscard]] uint64_t RecordLimitKb(uint64_t freeBytes);

// The bytes available to an ordinary user on the drive of `file`; nothing
// when the drive cannot be asked.
[[nodiscard]] std::optional<uint64_t> FreeBytesFor(const std::filesystem::path& file);

}  // namespace sonarch
