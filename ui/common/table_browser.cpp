#include "ui/common/table_browser.h"

#include <algorithm>
#include <charconv>
#include <variant>

namespace sonarch {
namespace {

double AsNumber(const Record& row, std::string_view field) {
  const FieldValue& value = row.Value(static_cast<size_t>(row.def().ColumnIndex(field)));
  if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return 0;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

TableBrowser::TableBrowser(const TableDef& def, std::vector<BrowseOrder> orders,
                           ErrorCatalogue& messages)
    : table_(def, messages), orders_(std::move(orders)) {}

TableStatus TableBrowser::Open(const std::string& fileName) {
  table_.SetFileName(fileName);
  if (TableStatus opened = table_.Open(); !opened) return opened;
  return SelectOrder(order_);
}

TableStatus TableBrowser::SelectOrder(size_t order) {
  order_ = std::min(order, orders_.size() - 1);
  if (TableStatus ordered = table_.SetOrder(orders_[order_].key); !ordered) return ordered;
  return Reload();
}

TableStatus TableBrowser::SetFilter(std::function<bool(const Record&)> listed) {
  listed_ = std::move(listed);
  return Reload();
}

TableStatus TableBrowser::Reload() {
  rows_.clear();
  locateTexts_.clear();
  locateNumbers_.clear();
  const BrowseOrder& order = orders_[order_];
  table_.Restart();
  for (;;) {
    TableStatus read = table_.Next();
    if (read.error == TableError::kNotFound) return {};
    if (!read) return read;
    const Record& row = table_.Buffer();
    if (!order.listedWhenSet.empty() &&
        row.Text(order.listedWhenSet).find_first_not_of(' ') == std::string::npos) {
      continue;
    }
    if (listed_ && !listed_(row)) continue;
    rows_.push_back(row);
    if (order.numeric) {
      locateNumbers_.push_back(AsNumber(row, order.locateField));
    } else {
      locateTexts_.push_back(FoldCase(row.Text(order.locateField)));
    }
  }
}

std::optional<size_t> TableBrowser::RowOf(int64_t id) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id() == id) return i;
  }
  return std::nullopt;
}

std::optional<size_t> TableBrowser::Locate(std::string_view text) const {
  if (rows_.empty()) return std::nullopt;
  if (orders_[order_].numeric) {
    double wanted = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), wanted);
    const auto found = std::partition_point(locateNumbers_.begin(), locateNumbers_.end(),
                                            [wanted](double n) { return n < wanted; });
    if (found == locateNumbers_.end()) return rows_.size() - 1;
    return static_cast<size_t>(found - locateNumbers_.begin());
  }
  const std::string wanted = FoldCase(text);
  const auto found = std::partition_point(locateTexts_.begin(), locateTexts_.end(),
                                          [&wanted](const std::string& t) { return t < wanted; });
  if (found == locateTexts_.end()) return rows_.size() - 1;
  return static_cast<size_t>(found - locateTexts_.begin());
}

std::optional<size_t> TableBrowser::FirstStartingWith(std::string_view text) const {
  if (orders_[order_].numeric) return std::nullopt;
  const std::string wanted = FoldCase(text);
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (LocateText(i).starts_with(wanted)) return i;
  }
  return std::nullopt;
}

bool TableBrowser::CanChange(size_t row) const {
  if (row >= rows_.size()) return false;
  return table_.def().ColumnIndex("USERRECORD") < 0 || rows_[row].Integer("USERRECORD") == 1;
}

Record TableBrowser::NewRecord() {
  table_.Prime();
  return table_.Buffer();
}

TableStatus TableBrowser::Insert(const Record& values, std::optional<size_t>& row) {
  table_.Buffer() = values;
  if (TableStatus inserted = table_.Insert(); !inserted) return inserted;
  const int64_t id = table_.Buffer().id();
  TableStatus reloaded = Reload();
  row = RowOf(id);
  return reloaded;
}

TableStatus TableBrowser::Change(const Record& values, std::optional<size_t>& row) {
  const std::optional<size_t> listed = RowOf(values.id());
  if (!listed || !CanChange(*listed)) {
    return {TableError::kInvalidValue, "Rows delivered with the program cannot be changed"};
  }
  table_.Buffer() = values;
  if (TableStatus updated = table_.Update(); !updated) return updated;
  TableStatus reloaded = Reload();
  row = RowOf(values.id());
  return reloaded;
}

TableStatus TableBrowser::Delete(size_t row) {
  if (!CanChange(row)) {
    return {TableError::kInvalidValue, "Rows delivered with the program cannot be deleted"};
  }
  table_.Buffer() = rows_[row];
  if (TableStatus deleted = table_.Delete(); !deleted) return deleted;
  return Reload();
}

}  // namespace sonarch
