#pragma once

#include <QAbstractTableModel>
#include <string_view>
#include <vector>

#include "ui/common/table_browser.h"

namespace sonarch {

// A column of a browse list: its heading, the field it shows and its width
// in characters. A number is shown with `decimals` places, and blank when
// it is zero.
struct BrowseColumn {
  const char* heading;
  std::string_view field;
  int characters;
  int decimals = 3;
};

// The rows of a TableBrowser as a Qt table model. Whoever changes the
// browser's rows does it inside Change, so the views learn of it.
class BrowseModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  BrowseModel(const TableBrowser& browser, std::vector<BrowseColumn> columns,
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
  const TableBrowser& browser_;
  std::vector<BrowseColumn> columns_;
};

}  // namespace sonarch
