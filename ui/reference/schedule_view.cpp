#include "ui/reference/schedule_view.h"

#include <algorithm>

namespace sonarch {

void ScheduleView::Reset() {
  order_ = file_.Order("KeyFrequency");
  sortColumn_ = 0;
  Refilter();
}

void ScheduleView::SortBy(size_t column) {
  order_ = file_.SortedBy(column);
  sortColumn_ = column;
  Refilter();
}

void ScheduleView::Filter(ScheduleQuery query) {
  query_ = std::move(query);
  Refilter();
}

void ScheduleView::Refilter() {
  rows_.clear();
  if (query_.MatchesAll()) {
    rows_ = order_;
    return;
  }
  std::ranges::copy_if(order_, std::back_inserter(rows_),
                       [this](size_t row) { return query_.Matches(file_.Row(row)); });
}

}  // namespace sonarch
