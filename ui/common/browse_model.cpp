#include "ui/common/browse_model.h"

namespace sonarch {

BrowseModel::BrowseModel(const TableBrowser& browser, std::vector<BrowseColumn> columns,
                         QObject* parent)
    : QAbstractTableModel(parent), browser_(browser), columns_(std::move(columns)) {}

int BrowseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(browser_.RowCount());
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (index.isValid() && role == Qt::TextAlignmentRole) {
    const TableDef& def = browser_.def();
    const std::string_view field = columns_[static_cast<size_t>(index.column())].field;
    if (IsReal(def.columns[static_cast<size_t>(def.ColumnIndex(field))].type))
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const BrowseColumn& column = columns_[static_cast<size_t>(index.column())];
  const Record& row = browser_.Row(static_cast<size_t>(index.row()));
  if (IsReal(row.def().columns[static_cast<size_t>(row.def().ColumnIndex(column.field))].type)) {
    const double number = row.Real(column.field);
    return number == 0 ? QString() : QString::number(number, 'f', column.decimals);
  }
  const QString text = QString::fromStdString(row.Text(column.field));
  // A list column shows as many characters as its width; the tip shows all.
  return role == Qt::DisplayRole ? text.left(column.characters) : text;
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return QString::fromUtf8(columns_.at(static_cast<size_t>(section)).heading);
}

}  // namespace sonarch
