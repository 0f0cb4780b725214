/*
 * Builds and runs the DSP wave file dialog in its two forms, and keeps its entries in step with
 * the stored file-name settings. The grid has one row per file, and the input row exists only in
 * the input-and-output form. The checkboxes write the engine's file-input and DSP-output flags at
 * once, and Evaluate enables each look-up button with its checkbox. The entries are read-only:
 * names change only through the file dialogs, whose choice is stored in settings, after which
 * Normalise rewrites the stored names and the shown text. OK leaves only when MayClose agrees; Esc
 * and the close button only re-run its checks.
 */
#include "ui/dsp/dsp_file_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/dsp/dsp_window_rules.h"

namespace sonarch {

namespace {

// Filter shared by the open and save dialogs.
const QString kWaveFilter = QStringLiteral("Wave Files (*.wav)");

// Bold 10-point Arial, set on the whole dialog.
QFont WindowFont() {
  QFont font(QStringLiteral("Arial"), 10);
  font.setBold(true);
  return font;
}

}  // namespace

DspFileSelection::DspFileSelection(UiContext& context, Form form, QWidget* parent)
    : QDialog(parent), context_(context), form_(form) {
  // The object name comes from Procedure, which also keys the saved placement, so each form keeps
  // its own position.
  setObjectName(QString::fromUtf8(Procedure().data(), static_cast<int>(Procedure().size())));
  setWindowTitle(tr("DSP Wave File Selection"));
  setWindowIcon(style()->standardIcon(QStyle::SP_FileIcon));
  setFont(WindowFont());
  HelpWindow::SetTopic(*this, kHelpKeyword);
  // No close button in the title bar.
  setWindowFlag(Qt::WindowCloseButtonHint, false);

  auto* layout = new QGridLayout(this);
  if (form_ == Form::kInputAndOutput) {
    AddFileRow(0, tr(" Wave File DSP Input"), tr("Input Filename"), tr("Wave file for audio input"),
               tr("Select a wave file or audio input"), input_, lookUpInput_);
    // AddFileRow creates the checkbox unnamed, so it is fetched back from grid cell (0, 0).
    inputOn_ = static_cast<QCheckBox*>(layout->itemAtPosition(0, 0)->widget());
    inputOn_->setObjectName(QStringLiteral("DSPFILEINPUT"));
    SetTip(*inputOn_, tr("Select wave file as audio input"));
    input_->setObjectName(QStringLiteral("INWAVE"));
    lookUpInput_->setObjectName(QStringLiteral("LOOKUPINPUTFILE"));
    connect(lookUpInput_, &QPushButton::clicked, this, [this] { LookUp(true); });
  }
  // The record form passes empty check text, so row 1 gets no checkbox and outputOn_ stays null;
  // Evaluate and MayClose test the form before touching it.
  AddFileRow(1, form_ == Form::kInputAndOutput ? tr(" Wave File DSP Output") : QString(),
             tr("Output Filename"), tr("Wave file for audio output"),
             tr("Select a wave file for audio output"), output_, lookUpOutput_);
  output_->setObjectName(QStringLiteral("OUTWAVE"));
  lookUpOutput_->setObjectName(QStringLiteral("LOOKUPOUTPUTFILE"));
  connect(lookUpOutput_, &QPushButton::clicked, this, [this] { LookUp(false); });
  if (form_ == Form::kInputAndOutput) {
    outputOn_ = static_cast<QCheckBox*>(layout->itemAtPosition(1, 0)->widget());
    outputOn_->setObjectName(QStringLiteral("DSPFILEOUTPUT"));
    SetTip(*outputOn_, tr("Specify audio output to a wave file"));
    // The lock covers only the initial reads; each toggle handler later takes its own lock,
    // released before Evaluate runs.
    auto locked = context_.engine.Edit();
    inputOn_->setChecked(locked->fileInputMode != 0);
    outputOn_->setChecked(locked->dspOutputToFile != 0);
    connect(inputOn_, &QCheckBox::toggled, this, [this](bool on) {
      {
        auto edit = context_.engine.Edit();
        edit->fileInputMode = on ? 1 : 0;
      }
      Evaluate();
    });
    connect(outputOn_, &QCheckBox::toggled, this, [this](bool on) {
      {
        auto edit = context_.engine.Edit();
        edit->dspOutputToFile = on ? 1 : 0;
      }
      Evaluate();
    });
  }

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("OKBUTTON"));
  SetTip(*ok, tr("Close window and save settings"));
  ok->setDefault(true);
  // The placement is saved only on a successful leave; leaving_ is set before accept so that
  // closeEvent lets the close through.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (!MayClose()) return;
    leaving_ = true;
    SavePlacement(context_, *this, Procedure());
    accept();
  });
  auto* help = new QPushButton(tr("&Help"), this);
  help->setObjectName(QStringLiteral("HELP"));
  help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  SetTip(*help, tr("Detailed help information"));
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(help);
  buttons->addStretch();
  layout->addLayout(buttons, 2, 0, 1, 4);
  // Only the entry column widens with the dialog.
  layout->setColumnStretch(2, 1);

  // The placement is restored before the entries are filled and the buttons enabled.
  RestorePlacement(context_, *this, Procedure());
  Normalise();
  Evaluate();
}

// The dialog lives on the stack, and exec blocks until OK succeeds.
void DspFileSelection::Run(UiContext& context, Form form, QWidget* parent) {
  DspFileSelection dialog(context, form, parent);
  dialog.exec();
}

std::string_view DspFileSelection::Procedure() const {
  return form_ == Form::kInputAndOutput ? "GetDSPFilenames" : "GetDSPRecordFile";
}

// The checkbox is added only for non-empty text. The label is the entry's buddy, the entry is at
// least 32 average characters wide, and the new entry and button go back through the reference
// parameters.
void DspFileSelection::AddFileRow(int row, const QString& check, const QString& prompt,
                                  const QString& entryTip, const QString& lookupTip,
                                  QLineEdit*& entry, QPushButton*& lookup) {
  auto* layout = static_cast<QGridLayout*>(this->layout());
  if (!check.isEmpty()) layout->addWidget(new QCheckBox(check, this), row, 0);
  auto* label = new QLabel(prompt, this);
  layout->addWidget(label, row, 1);
  entry = new QLineEdit(this);
  entry->setReadOnly(true);
  entry->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 32);
  SetTip(*entry, entryTip);
  label->setBuddy(entry);
  layout->addWidget(entry, row, 2);
  lookup = new QPushButton(this);
  lookup->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  SetTip(*lookup, lookupTip);
  layout->addWidget(lookup, row, 3);
}

// Passes each stored name through NormalWaveName: an empty output name falls back to
// kOutputWhenEmpty, an empty input name to nothing. The entry then shows what the setting holds
// after the store, whether or not the store took the new value.
void DspFileSelection::Normalise() {
  const auto normalise = [this](const SettingKey<std::string>& key, std::string_view whenEmpty,
                                QLineEdit* entry) {
    // A path too long for the setting is refused and keeps the name it had.
    context_.Store(key, NormalWaveName(context_.settings.Get(key), whenEmpty));
    const QString shown = QString::fromStdString(context_.settings.Get(key));
    entry->setText(shown);
    entry->setCursorPosition(static_cast<int>(shown.size()));  // the file's own name in sight
  };
  if (input_ != nullptr) normalise(kDspWaveInputFileSetting, {}, input_);
  normalise(kDspWaveOutputFileSetting, kOutputWhenEmpty, output_);
}

// The record form has no checkboxes, so both buttons stay enabled.
void DspFileSelection::Evaluate() {
  if (form_ != Form::kInputAndOutput) return;
  lookUpInput_->setEnabled(inputOn_->isChecked());
  lookUpOutput_->setEnabled(outputOn_->isChecked());
}

// Starts the file dialog at the stored name. A cancel returns an empty name and changes nothing,
// and a refused store leaves the entries as they were.
void DspFileSelection::LookUp(bool input) {
  const SettingKey<std::string>& key = input ? kDspWaveInputFileSetting : kDspWaveOutputFileSetting;
  const QString current = QString::fromStdString(context_.settings.Get(key));
  const QString file =
      input
          ? QFileDialog::getOpenFileName(this, tr("Select input wave file"), current, kWaveFilter)
          : QFileDialog::getSaveFileName(this, tr("Select output wave file"), current, kWaveFilter);
  if (file.isEmpty()) return;
  if (context_.Store(key, file.toStdString())) Normalise();
}

// Checks run in order: missing input, missing output, then identical names. Example:
// input-and-output form, both boxes checked, both names equal → beep, focus on the output entry,
// false. In the record form only the output name is needed.
bool DspFileSelection::MayClose() {
  const auto refuse = [](QLineEdit* entry) {
    QApplication::beep();
    entry->setFocus();
    return false;
  };
  const bool inputNeeded = form_ == Form::kInputAndOutput && inputOn_->isChecked();
  const bool outputNeeded = form_ == Form::kRecordFile || outputOn_->isChecked();
  const std::string& input = context_.settings.Get(kDspWaveInputFileSetting);
  const std::string& output = context_.settings.Get(kDspWaveOutputFileSetting);
  if (inputNeeded && input.empty()) return refuse(input_);
  if (outputNeeded && output.empty()) return refuse(output_);
  if (inputNeeded && outputNeeded && input == output) return refuse(output_);
  return true;
}

// Esc lands here, so it only runs the checks.
void DspFileSelection::reject() {
  // Only OK leaves; a missing name is pointed out all the same.
  static_cast<void>(MayClose());
}

// Unless OK is leaving, the close is ignored and the checks run instead.
void DspFileSelection::closeEvent(QCloseEvent* event) {
  if (leaving_) {
    QDialog::closeEvent(event);
    return;
  }
  event->ignore();
  reject();
}

// The help shortcut override is taken first.
bool DspFileSelection::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

// Keys go to TakeToolWindowKey first; only those it does not take get the dialog's default
// handling.
void DspFileSelection::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

}  // namespace sonarch
