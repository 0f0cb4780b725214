#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "ui/common/browse_rows.h"

namespace sonarch {

// One sort order a browse window offers (a tab): the key, the field its
// locator compares with, and, when given, a field that must not be blank
// for a row to be listed in that order. A numeric locate field is compared
// as a number.
struct BrowseOrder {
  std::string_view key;
  std::string_view locateField;
  std::string_view listedWhenSet{};
  bool numeric = false;
};

// The rules of a browse window over one keyed table, without widgets: the
// rows of the chosen order, locating, which rows the operator may change,
// and the writes, after each of which the rows are read again. Rows
// delivered with the program (USERRECORD 0) can be viewed but not changed
// or deleted.
class TableBrowser final : public BrowseRows {
 public:
  TableBrowser(const TableDef& def, std::vector<BrowseOrder> orders, ErrorCatalogue& messages);

  TableStatus Open(const std::string& fileName);
  void Close() { table_.Close(); }

  [[nodiscard]] const TableDef& def() const { return table_.def(); }
  TableStatus SelectOrder(size_t order);
  // From now on only the rows `listed` accepts are listed (none: every
  // row); the rows are read again.
  TableStatus SetFilter(std::function<bool(const Record&)> listed);

  [[nodiscard]] size_t RowCount() const override { return rows_.size(); }
  [[nodiscard]] const Record& Row(size_t row) const override { return rows_.at(row); }
  [[nodiscard]] std::optional<size_t> RowOf(int64_t id) const;

  // The first row whose locate field is equal to or after `text`, compared
  // without regard to case (or as numbers); the last row when every row is
  // before it.
  [[nodiscard]] std::optional<size_t> Locate(std::string_view text) const;
  // The first row whose locate field starts with `text`, without regard to case.
  [[nodiscard]] std::optional<size_t> FirstStartingWith(std::string_view text) const;

  [[nodiscard]] bool CanChange(size_t row) const;

  // A record primed as new rows start (the operator's: USERRECORD 1).
  [[nodiscard]] Record NewRecord();
  // Write `values` (for Change: a changed copy of the row) and read the rows
  // again; `row` is where the written record is listed, if it is.
  TableStatus Insert(const Record& values, std::optional<size_t>& row);
  TableStatus Change(const Record& values, std::optional<size_t>& row);
  TableStatus Delete(size_t row);

  // For writes of many records at once (an import); Reload reads the rows
  // again afterwards.
  [[nodiscard]] DataTable& table() { return table_; }
  TableStatus Reload();

 private:
  [[nodiscard]] const std::string& LocateText(size_t row) const { return locateTexts_[row]; }

  DataTable table_;
  std::vector<BrowseOrder> orders_;
  size_t order_ = 0;
  std::function<bool(const Record&)> listed_;
  std::vector<Record> rows_;
  std::vector<std::string> locateTexts_;  // the locate field of each row, in lower case
  std::vector<double> locateNumbers_;     // the same of a numeric order
};

// Compares as the tables' case-insensitive keys do: ASCII letters folded.
[[nodiscard]] std::string FoldCase(std::string_view text);

}  // namespace sonarch
