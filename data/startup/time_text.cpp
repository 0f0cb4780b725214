#include "data/startup/time_text.h"

namespace sonarch {
namespace {

std::string Formatted(const std::tm& time, const char* format) {
  char text[64];
  return std::strftime(text, sizeof text, format, &time) > 0 ? text : "";
}

}  // namespace

std::string LocalTimeText(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  return Formatted(local, format);
}

std::string UtcTimeText(std::time_t when, const char* format) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  return Formatted(utc, format);
}

}  // namespace sonarch
