#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string_view>
#include <vector>

#include "ui/common/browse_rows.h"

namespace sonarch {

// A column of a browse list: its heading, the field it shows and its width
// in characters; how it shows its row when not as the field's text; and, for
// a number shown right-aligned with a fixed count of decimals (blank when it
// is zero), that count.
struct BrowseColumn {
  const char* heading;
  std::string_view field;
  int characters;
  QString (*show)(const Record& row) = nullptr;
  int decimals = -1;
};

// Browse rows (a TableBrowser's, say) as a Qt table model. Whoever changes the
// browser's rows does it inside Change, so the views learn of it.
class BrowseModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  BrowseModel(const BrowseRows& browser, std::vector<BrowseColumn> columns,
              QObject* parent = nullptr);

  template <typename Change>
  auto Changing(Change change) {
    beginResetModel();
    auto result = change();
    endResetModel();
    return result;
  }

  [[nodiscard]] const std::vector<BrowseColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const BrowseRows& browser_;
  std::vector<BrowseColumn> columns_;
};

// Gives each column of `list` room for its width in characters and for its
// heading, and sets the row height; returns the width of all columns.
int FitColumns(QTableView& list, const std::vector<BrowseColumn>& columns);

// Makes `list` the read-only view of `model`: whole rows, one at a time, no
// row numbers and no wrapping.
void ShowRecords(QTableView& list, BrowseModel& model);

}  // namespace sonarch
