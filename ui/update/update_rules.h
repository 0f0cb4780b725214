#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonarch {

// What the maker's update description says about the newest release.
struct UpdateDescription {
  std::string productName;     // PRODUCTNAME
  std::string productVersion;  // PRODUCTVERSION: the text before the version number
  std::string versionNumber;   // PRODUCTVERSIONBIN: four dotted numbers
};

// Lines of a keyword, one blank and a value; keywords in any case, other
// lines ignored.
[[nodiscard]] UpdateDescription ParseUpdateDescription(std::string_view text);

// The program being checked, and the year whose first three digits its
// version number begins with.
struct ProductIdentity {
  std::string name;
  std::string version;  // e.g. "Beta v2026.1.2.3"
  int year = 0;
};

// The product version split at its version number: the three digits of the
// year, then "[0-9]\.[0-9]+\.[0-9]+\.[0-9]+". Empty number when none matches.
struct VersionParts {
  std::string prefix;
  std::string number;
};
[[nodiscard]] VersionParts SplitProductVersion(std::string_view version, int year);

// A dotted version as its four numbers, most significant first; anything
// other than four numbers of at most four digits counts as 0.0.0.0, as the
// figure of four four-digit fields it stands for would.
[[nodiscard]] std::array<uint16_t, 4> VersionFigure(std::string_view dotted);

// The operator's message for a description that was read: 1050 an update is
// available, 1051 this is the latest, 1052 it cannot be told. An automatic
// check shows only 1050.
inline constexpr uint16_t kUpdateAvailable = 1050;
inline constexpr uint16_t kNoUpdateAvailable = 1051;
inline constexpr uint16_t kUpdateUndetermined = 1052;
inline constexpr uint16_t kDownloadFailure = 1053;
[[nodiscard]] uint16_t JudgeUpdate(const UpdateDescription& description,
                                   const ProductIdentity& product);

// Days since 1 January 1970, the form "Web Update Checked" keeps.
[[nodiscard]] int64_t DayNumber(std::chrono::system_clock::time_point when);
// The weekly offer is due more than 7 days after the last one, and whenever
// the day kept lies in the future (a clock that was set back).
[[nodiscard]] bool WeeklyCheckDue(int64_t lastChecked, int64_t today);

}  // namespace sonarch
