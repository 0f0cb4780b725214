#pragma once

#include <vector>

#include "data/catalogue/schedule_file.h"
#include "data/catalogue/schedule_query.h"
#include "ui/common/browse_rows.h"

namespace sonarch {

// The rows of a schedule file as its browse list shows them: those the
// current query matches, in the order of the chosen column. The rows stay in
// the file; the view keeps only their indices.
class ScheduleView final : public BrowseRows {
 public:
  explicit ScheduleView(const ScheduleFile& file) : file_(file) {}

  // After the file was read: by frequency, with the current query.
  void Reset();
  // Orders by an ILGA column.
  void SortBy(size_t column);
  [[nodiscard]] size_t SortColumn() const { return sortColumn_; }
  void Filter(ScheduleQuery query);
  [[nodiscard]] const ScheduleQuery& Query() const { return query_; }

  [[nodiscard]] size_t RowCount() const override { return rows_.size(); }
  [[nodiscard]] const Record& Row(size_t row) const override { return file_.Row(rows_.at(row)); }

 private:
  void Refilter();

  const ScheduleFile& file_;
  size_t sortColumn_ = 0;  // FREQUENCY
  std::vector<size_t> order_;
  ScheduleQuery query_;
  std::vector<size_t> rows_;
};

}  // namespace sonarch
