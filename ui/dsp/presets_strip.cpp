#include "ui/dsp/presets_strip.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"

namespace sonarch {

namespace {

constexpr int kNameWidth = 25;

QPushButton* Button(QWidget& window, const DialogUnits& units, const char* name, int x,
                    const char* text, const char* tip) {
  auto* button = new QPushButton(QString::fromUtf8(text), &window);
  button->setObjectName(QString::fromUtf8(name));
  SetTip(*button, QString::fromUtf8(tip));
  button->setGeometry(units.Rect(x, 1, 30, 10));
  return button;
}

}  // namespace

PresetsStrip::PresetsStrip(QWidget& window, const DialogUnits& units, PresetBook& book,
                           PresetOwner& owner, bool evaluateOnEdit)
    : QObject(&window), book_(book), owner_(owner) {
  auto* prompt = new QLabel(QStringLiteral("Preset -"), &window);
  prompt->setObjectName(QStringLiteral("PRESET:PROMPT"));
  prompt->setGeometry(units.Rect(7, 1, 27, 10));

  name_ = new QLineEdit(&window);
  name_->setObjectName(QStringLiteral("PRESET"));
  SetTip(*name_, QStringLiteral("DSP preset name"));
  name_->setMaxLength(kNameWidth);
  name_->setGeometry(units.Rect(34, 1, 106, 9));
  if (evaluateOnEdit) connect(name_, &QLineEdit::editingFinished, this, &PresetsStrip::Evaluate);

  list_ = new QComboBox(&window);
  list_->setObjectName(QStringLiteral("PRESET:2"));
  SetTip(*list_, QStringLiteral("Select a named DSP preset"));
  list_->setGeometry(units.Rect(141, 1, 12, 9));
  auto* model = new QStandardItemModel(list_);
  model->setHorizontalHeaderLabels({QStringLiteral("Preset")});
  auto* view = new QTreeView(list_);
  view->setRootIsDecorated(false);
  view->setMinimumWidth(units.X(120));
  list_->setModel(model);
  list_->setView(view);
  view->header()->setVisible(true);
  connect(list_, &QComboBox::activated, this, &PresetsStrip::Choose);

  save_ = Button(window, units, "SAVE", 155, "Save", "Save a named DSP preset");
  delete_ = Button(window, units, "DELETE", 187, "Delete", "Delete a named DSP preset");
  auto* allOff = Button(window, units, "ALLOFF", 222, "All Off", "Turn all DSP filters off");
  for (QWidget* control : std::initializer_list<QWidget*>{name_, list_, save_, delete_, allOff}) {
    HelpWindow::SetTopic(*control, "~Presets");
  }
  connect(save_, &QPushButton::clicked, this, &PresetsStrip::Save);
  connect(delete_, &QPushButton::clicked, this, &PresetsStrip::Delete);
  connect(allOff, &QPushButton::clicked, this, [this] {
    owner_.TakePendingEntries();
    owner_.AllOff();
  });
}

std::string PresetsStrip::Name() const {
  return std::string(PresetName(name_->text().toStdString()));
}

void PresetsStrip::FocusName() {
  name_->setFocus();
}

void PresetsStrip::Open() {
  name_->setText(QString::fromUtf8(kDefaultPreset.data(), kDefaultPreset.size()));
  Fill();
  Evaluate();
}

void PresetsStrip::Fill() {
  const QString current = name_->text();
  auto* model = static_cast<QStandardItemModel*>(list_->model());
  model->removeRows(0, model->rowCount());
  for (const std::string& name : book_.Names())
    model->appendRow(new QStandardItem(QString::fromStdString(name)));
  list_->setCurrentIndex(std::max(0, list_->findText(current.trimmed(), Qt::MatchFixedString)));
}

void PresetsStrip::Evaluate() {
  const bool enabled = book_.CanChange(name_->text().toStdString());
  save_->setEnabled(enabled);
  delete_->setEnabled(enabled);
}

void PresetsStrip::Choose(int row) {
  if (row < 0) return;
  name_->setText(list_->itemText(row));
  LoadSelected();
}

void PresetsStrip::LoadSelected() {
  if (list_->currentIndex() < 0) return;
  const std::optional<PresetRecord> preset = book_.Find(list_->currentText().toStdString());
  if (!preset) return;
  name_->setText(QString::fromStdString(preset->preset));
  owner_.LoadPreset(*preset);
  Evaluate();
}

void PresetsStrip::Save() {
  if (!save_->isEnabled()) return;
  owner_.TakePendingEntries();
  if (Name().empty()) return;
  if (book_.Save(Name(), [this](PresetRecord& preset) { owner_.FillPreset(preset); })) Fill();
  Evaluate();
}

void PresetsStrip::Delete() {
  if (!delete_->isEnabled()) return;
  if (!book_.Delete(Name())) return;
  name_->clear();
  Fill();
  Evaluate();
}

}  // namespace sonarch
