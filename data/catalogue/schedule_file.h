#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "data/catalogue/record.h"
#include "data/startup/status.h"

namespace sonarch {

// A shortwave broadcast schedule (table ILGA) in a dBase III file obtained
// elsewhere. The file is read whole when opened; its key orders are built
// when asked for, and no index files are kept beside it.
class ScheduleFile {
 public:
  // Writes an empty schedule file with the table's dBase fields; a code
  // page other than a dBase language driver ("LDID/87") goes into a ".cpg"
  // file beside it.
  [[nodiscard]] static Status CreateEmpty(const std::filesystem::path& path,
                                          const char* codePage = "LDID/87");

  // Reads the file, creating it empty when it is missing. Fields the file
  // lacks stay blank; deleted rows are skipped.
  [[nodiscard]] Status Open(const std::filesystem::path& path);

  [[nodiscard]] size_t Count() const { return rows_.size(); }
  [[nodiscard]] const Record& Row(size_t index) const { return rows_[index]; }
  // Row indices in the order of a key, by name or description; empty when
  // the table has no such key.
  [[nodiscard]] std::vector<size_t> Order(std::string_view key) const;
  // Row indices ordered by one column as the keys order it (text without
  // regard to case); rows of equal value keep their file order.
  [[nodiscard]] std::vector<size_t> SortedBy(size_t column) const;

 private:
  [[nodiscard]] std::vector<size_t> Sorted(std::span<const size_t> columns) const;

  std::vector<Record> rows_;
};

// The dBase field name of an ILGA field ("STATIONNAME" is stored as
// "STATION").
std::string_view DbaseFieldName(std::string_view field);

}  // namespace sonarch
