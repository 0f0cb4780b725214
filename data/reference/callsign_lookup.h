#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"

namespace sonarch {

// One range of call-sign series from the call-sign prefix table (CALLPRE).
struct PrefixRange {
  std::string start;  // "DAA"
  std::string stop;   // "DRZ"
  std::string allocation;
  bool operatorRow = false;
};

// The country or organisation a call sign belongs to, from the ranges of
// international call-sign series. A series range like "DAA".."DRZ" fixes the
// first two characters of a call and leaves the rest free ("DL1ABC" is
// German); "WAA".."WZZ" fixes only the first ("W1AW"), "3DA".."3DM" all
// three. The range that fixes the most characters of the call wins; among
// equals the operator's own row, so a row the operator adds for a finer
// prefix overrides the delivered one.
class CallsignLookup {
 public:
  explicit CallsignLookup(std::vector<PrefixRange> ranges);

  // Reads every range of the table file.
  static TableStatus Load(const std::string& fileName, ErrorCatalogue& messages,
                          CallsignLookup& lookup);

  // The allocation of the call sign, compared without regard to case. A
  // portable form "VK2/DL1ABC" or "DL1ABC/P" is looked up by its first part.
  [[nodiscard]] std::optional<std::string> Country(std::string_view callSign) const;

 private:
  struct Range {
    std::string start;
    std::string stop;
    size_t fixed;  // leading characters the range fixes
    size_t row;    // index into rows_
  };

  std::vector<PrefixRange> rows_;
  std::vector<Range> ranges_;
};

}  // namespace sonarch
