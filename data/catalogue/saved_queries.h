#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"

namespace sonarch {

struct SavedQuery {
  std::string name;
  std::string text;
};

// The schedule browser's saved queries: the records of the QUERY table, a
// name and a query text each, listed in name order. Names are told apart
// without regard to case, so saving under a name in use replaces that query.
class SavedQueries {
 public:
  // The width of QUERYNAME; longer names are cut, never inside a character.
  static constexpr size_t kNameLimit = 256;

  explicit SavedQueries(ErrorCatalogue& messages);

  // Opens the table in `fileName`, creating it when missing, and reads it.
  TableStatus Open(const std::string& fileName);
  [[nodiscard]] bool IsOpen() const { return table_.IsOpen(); }
  void Close() { table_.Close(); }

  [[nodiscard]] const std::vector<SavedQuery>& List() const { return saved_; }
  // Where the query saved as `name` is in the list.
  [[nodiscard]] std::optional<size_t> Find(std::string_view name) const;

  // Stores `text` under `name` and reads the list again.
  TableStatus Save(std::string_view name, std::string_view text);
  // Deletes the listed query at `index` and reads the list again.
  TableStatus Remove(size_t index);

 private:
  TableStatus Read();
  // Makes the listed query at `index` the table's current record.
  TableStatus FetchListed(size_t index);

  DataTable table_;
  std::vector<SavedQuery> saved_;
};

}  // namespace sonarch
