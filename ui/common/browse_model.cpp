#include "ui/common/browse_model.h"

#include <QHeaderView>

namespace sonarch {

BrowseModel::BrowseModel(const BrowseRows& browser, std::vector<BrowseColumn> columns,
                         QObject* parent)
    : QAbstractTableModel(parent), browser_(browser), columns_(std::move(columns)) {}

int BrowseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(browser_.RowCount());
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const BrowseColumn& column = columns_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole && column.decimals >= 0) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const Record& row = browser_.Row(static_cast<size_t>(index.row()));
  QString text;
  if (column.show != nullptr) {
    text = column.show(row);
  } else if (column.decimals >= 0) {
    const double number = row.Real(column.field);
    if (number != 0) text = QString::number(number, 'f', column.decimals);
  } else {
    text = QString::fromStdString(row.Text(column.field));
  }
  // A list column shows as many characters as its width; the tip shows all.
  return role == Qt::DisplayRole ? text.left(column.characters) : text;
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return QString::fromUtf8(columns_.at(static_cast<size_t>(section)).heading);
}

int FitColumns(QTableView& list, const std::vector<BrowseColumn>& columns) {
  const QFontMetrics metrics = list.fontMetrics();
  const int charWidth = metrics.averageCharWidth();
  // Styles draw the headings of a selected row in bold.
  QFont headingFont = list.horizontalHeader()->font();
  headingFont.setBold(true);
  const QFontMetrics headingMetrics(headingFont);
  list.verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
  int listWidth = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    // Short columns hold codes in capitals, wider than the average character.
    const int characters = columns[i].characters;
    const int text = std::max(charWidth * characters,
                              metrics.horizontalAdvance(QString(std::min(characters, 12), 'W')));
    const int heading = headingMetrics.horizontalAdvance(QString::fromUtf8(columns[i].heading));
    const int width = std::max(text, heading) + 2 * charWidth;
    list.horizontalHeader()->resizeSection(static_cast<int>(i), width);
    listWidth += width;
  }
  return listWidth;
}

void ShowRecords(QTableView& list, BrowseModel& model) {
  list.setObjectName("LIST");
  list.setModel(&model);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  list.verticalHeader()->hide();
  list.setWordWrap(false);
}

}  // namespace sonarch
