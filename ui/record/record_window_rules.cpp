#include "ui/record/record_window_rules.h"

#include <system_error>

namespace sonarch {

namespace {

constexpr uint32_t kHalfDay = kDayHundredths / 2;
constexpr uint16_t kNoTimeGiven = 1059;
constexpr uint16_t kWindowTooLong = 1060;
constexpr uint64_t kReserveKb = 100;

}  // namespace

TimeWindowCheck CheckRecordTimeWindow(RecordTimes given, uint32_t now) {
  TimeWindowCheck check{given, 0};
  RecordTimes& t = check.times;
  if (t.start == 0 && t.stop == 0) {
    check.refusal = kNoTimeGiven;
    return check;
  }
  if (t.start == 0) t.start = now;
  if (t.stop == 0) {
    const int64_t stop = int64_t{t.start} - (kHalfDay + kMinuteHundredths);
    t.stop = static_cast<uint32_t>(stop < 1 ? stop + kDayHundredths : stop);
  }
  const int64_t duration =
      t.stop > t.start ? int64_t{t.stop} - t.start : int64_t{t.stop} - t.start + kDayHundredths;
  if (duration >= kHalfDay) check.refusal = kWindowTooLong;
  return check;
}

uint64_t RecordLimitKb(uint64_t freeBytes) {
  const uint64_t kb = freeBytes / 1000;
  return kb > kReserveKb ? kb - kReserveKb : 0;
}

std::optional<uint64_t> FreeBytesFor(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(file.parent_path(), error);
  if (error) return std::nullopt;
  return space.available;
}

}  // namespace sonarch
