#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"

namespace sonarch {

// The entry of the band and mode lists that stands for "no filter".
inline constexpr std::string_view kAllEntries = "ALL";
inline constexpr std::string_view kBandPlanExtension = ".rab";

// The names the three tables of a band plan file take: the segments under
// the file's own name, the bands and the modes inside the same container.
struct BandPlanNames {
  std::string plan;
  std::string bands;
  std::string opModes;
};
[[nodiscard]] BandPlanNames NamesOf(const std::string& path);

// `name` as a band plan file: ".rab" appended unless it ends so already, in
// any case.
[[nodiscard]] std::string WithBandPlanExtension(std::string name);
[[nodiscard]] bool HasBandPlanExtension(std::string_view name);

// Which segments the browse list, the graph and the report show; "ALL" lets
// every band or mode through. Compared without regard to case, as the keys
// compare.
struct BandPlanFilter {
  std::string band{kAllEntries};
  std::string opMode{kAllEntries};

  [[nodiscard]] bool Passes(std::string_view segmentBand, std::string_view segmentOpMode) const;
};

// The bands and modes tables of one band plan file, beside its segments:
// the lists the drop lists offer, completed from the segments when the file
// is opened, and tidied of unused entries when it is closed.
class BandPlanFile {
 public:
  explicit BandPlanFile(ErrorCatalogue& messages);

  // Opens (creating when missing) the three tables of `path`.
  TableStatus Open(const std::string& path);
  void Close();
  [[nodiscard]] bool IsOpen() const { return plan_.IsOpen(); }
  [[nodiscard]] const std::string& Path() const { return path_; }

  // Gives both lists their "ALL" entry and every band and mode a segment
  // uses; entries added here are marked as delivered.
  TableStatus CompleteLists();

  // The lists in key order, "ALL" included.
  [[nodiscard]] std::vector<std::string> Bands();
  [[nodiscard]] std::vector<std::string> OpModes();
  // Adds an entry of the operator's own.
  TableStatus AddBand(const std::string& band);
  TableStatus AddOpMode(const std::string& opMode);

  // Deletes the modes (bands) no segment uses, "ALL" apart. `ask` is asked
  // before the first one; a No keeps them all, a Yes removes every one
  // without asking again.
  TableStatus RemoveUnusedOpModes(const std::function<bool()>& ask);
  TableStatus RemoveUnusedBands(const std::function<bool()>& ask);

 private:
  TableStatus RemoveUnused(DataTable& list, std::string_view field, std::string_view segmentKey,
                           const std::function<bool()>& ask);

  std::string path_;
  DataTable plan_;
  DataTable bands_;
  DataTable opModes_;
};

}  // namespace sonarch
