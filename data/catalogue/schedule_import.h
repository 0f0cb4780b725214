#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/startup/status.h"

namespace sonarch {

// What an import did: the entries written and each line left out, with why.
struct ImportReport {
  size_t written = 0;
  std::vector<std::string> skipped;  // "line 7: no frequency in kHz"

  // A few lines for the operator: the counts and the first `shownSkips`
  // lines left out.
  [[nodiscard]] std::string Summary(const std::string& target, size_t shownSkips) const;
};

// The schedule file an import of `source` writes: "ilgs" + its name + ".dbf".
std::filesystem::path ScheduleNameFor(const std::filesystem::path& source);

// Converts a published semicolon-separated schedule list (columns kHz,
// Time(UTC), Days, ITU, Station, Lng, Target, Remarks, ...; a header line is
// recognised and passed over) into a new schedule file at `target`, written
// in UTF-8. The country is named from the ITU symbol, the transmitter site
// from the remarks. Lines that are no entry are reported, not written.
Status ImportScheduleText(const std::filesystem::path& source, const std::filesystem::path& target,
                          ImportReport& report);

}  // namespace sonarch
