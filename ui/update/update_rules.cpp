#include "ui/update/update_rules.h"

#include <charconv>
#include <regex>

namespace sonarch {
namespace {

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

UpdateDescription ParseUpdateDescription(std::string_view text) {
  UpdateDescription description;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = TrimEnd(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string keyword = Upper(line.substr(0, blank));
    const std::string value(line.substr(blank + 1));
    if (keyword == "PRODUCTNAME") {
      description.productName = value;
    } else if (keyword == "PRODUCTVERSION") {
      description.productVersion = value;
    } else if (keyword == "PRODUCTVERSIONBIN") {
      description.versionNumber = value;
    }
  }
  return description;
}

VersionParts SplitProductVersion(std::string_view version, int year) {
  const std::string decade = std::to_string(year).substr(0, 3);
  const std::regex pattern(decade + R"([0-9]\.[0-9]+\.[0-9]+\.[0-9]+)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(version.begin(), version.end(), match, pattern)) return {};
  return {std::string(version.substr(0, static_cast<size_t>(match.position(0)))), match.str(0)};
}

std::array<uint16_t, 4> VersionFigure(std::string_view dotted) {
  std::array<uint16_t, 4> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) {
    const size_t dot = i + 1 < numbers.size() ? dotted.find('.') : dotted.size();
    const std::string_view field = dotted.substr(0, dot);
    if (dot == std::string_view::npos || field.empty() || field.size() > 4) return {};
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), numbers[i]);
    if (error != std::errc() || end != field.data() + field.size()) return {};
    dotted = dot < dotted.size() ? dotted.substr(dot + 1) : std::string_view();
  }
  return numbers;
}

uint16_t JudgeUpdate(const UpdateDescription& description, const ProductIdentity& product) {
  const VersionParts ours = SplitProductVersion(product.version, product.year);
  const bool complete = !description.productName.empty() && !description.versionNumber.empty() &&
                        !ours.number.empty();
  if (!complete) return kUpdateUndetermined;
  const bool newer = description.productName != product.name ||
                     description.productVersion != ours.prefix ||
                     VersionFigure(description.versionNumber) > VersionFigure(ours.number);
  if (newer) return kUpdateAvailable;
  return description.productVersion.empty() ? kUpdateUndetermined : kNoUpdateAvailable;
}

int64_t DayNumber(std::chrono::system_clock::time_point when) {
  return std::chrono::floor<std::chrono::days>(when).time_since_epoch().count();
}

bool WeeklyCheckDue(int64_t lastChecked, int64_t today) {
  const int64_t days = today - lastChecked;
  return days > 7 || days < 0;
}

}  // namespace sonarch
