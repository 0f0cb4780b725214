// The DSP control window's controls to its locals, and the locals to the engine.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/frequency_text.h"
#include "ui/common/speaker_volume.h"
#include "ui/dsp/dsp_control_window.h"
#include "ui/dsp/dsp_window_rules.h"

namespace sonarch {

namespace {

// Indexed by BandIndex in the order band pass 1, band pass 2, reject. They map a band to its start
// and width entry fields.
constexpr FrequencyField kStartFields[kBandCount] = {
    FrequencyField::kBandPassFreq1, FrequencyField::kBandPassFreq2, FrequencyField::kRejectFreq};
constexpr FrequencyField kWidthFields[kBandCount] = {FrequencyField::kBandPassWidthFreq1,
                                                     FrequencyField::kBandPassWidthFreq2,
                                                     FrequencyField::kRejectWidthFreq};

// The blockers stop valueChanged and clicked from re-entering the handlers while ShowLocals writes
// the locals back.
void SetSpin(QSpinBox* spin, int value) {
  const QSignalBlocker quiet(spin);
  spin->setValue(value);
}

void SetCheck(QCheckBox* check, uint8_t value) {
  const QSignalBlocker quiet(check);
  check->setChecked(value != 0);
}

}  // namespace

void DspControlWindow::ConnectControls() {
  for (const auto& [check, local] : switches_) {
    // clicked fires only on operator action, not on setChecked. Each switch writes its member of
    // the locals through the stored member pointer.
    connect(check, &QCheckBox::clicked, this, [this, local](bool on) {
      locals_.*local = on ? 1 : 0;
      Apply();
    });
  }
  for (int i = 0; i < kBandCount; ++i) {
    const auto band = static_cast<BandIndex>(i);
    connect(bandChecks_[i], &QCheckBox::clicked, this, [this, band](bool on) {
      locals_.Band(band).on = on ? 1 : 0;
      Apply();
    });
    connect(lockChecks_[i], &QCheckBox::clicked, this,
            [this, band](bool on) { locals_.Band(band).startLocked = on ? 1 : 0; });
    connect(startSpins_[i], &QSpinBox::valueChanged, this,
            [this, band](int value) { StartChanged(band, value); });
    connect(widthSpins_[i], &QSpinBox::valueChanged, this,
            [this, band](int value) { WidthChanged(band, value); });
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The entry index is cast to FrequencyField, so entries_ must follow the enum order, as the
    // values array in ShowLocals does.
    const auto field = static_cast<FrequencyField>(i);
    connect(entries_[i], &QLineEdit::editingFinished, this, [this, field] { AcceptEntry(field); });
  }
  for (QSpinBox* spin : {highBin_, lowBin_, lmsLen_, lmsDelay_, squelchCut_}) {
    connect(spin, &QSpinBox::valueChanged, this, [this, spin](int value) { BinSpun(spin, value); });
  }
  connect(speakerVolume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  connect(displaySpeed_, &QSpinBox::valueChanged, this, [this](int value) {
    context_.Store(kDisplaySpeedSetting, int64_t{value});
    auto locked = context_.engine.Edit();
    // The speed is stored as a setting and also written into the engine under the edit.
    locked.Settings().displaySpeed = static_cast<uint8_t>(value);
  });
}

void DspControlWindow::Apply(StageChange stages) {
  ApplyOutcome outcome;
  {
    auto locked = context_.engine.Edit();
    // The rules, and any DTMF or CTCSS reinitialisation, run under one engine edit. The transmit
    // calls below run after it is released.
    outcome = rules_.Apply(locals_, locked.Parameters(), stages);
    if (outcome.dtmfSwitched) context_.engine.InitDtmf();
    if (outcome.ctcssSwitched) context_.engine.InitCtcss();
  }
  if (outcome.allowTxSwitchedOff) transmit_->StopDvkSender();
  // DVK repeat is passed on only when it changed, and switching it off also stops the sender.
  if (locals_.dvkRepeat != transmit_->DvkRepeat()) {
    transmit_->SetDvkRepeat(locals_.dvkRepeat);
    if (!locals_.dvkRepeat) transmit_->StopDvkSender();
  }
  // The rules may have adjusted the locals, so the controls are refreshed afterwards.
  ShowLocals();
}

void DspControlWindow::ShowLocals() {
  for (const auto& [check, local] : switches_) SetCheck(check, locals_.*local);
  SetCheck(allowTx_, locals_.allowTx);
  SetCheck(dvkRepeat_, locals_.dvkRepeat);
  SetSpin(highBin_, locals_.highBin);
  SetSpin(lowBin_, locals_.lowBin);
  SetSpin(lmsLen_, locals_.lmsLen);
  SetSpin(lmsDelay_, locals_.lmsDelay);
  SetSpin(squelchCut_, locals_.squelchCut);
  for (int i = 0; i < kBandCount; ++i) {
    const BandSettings& band = locals_.bands[i];
    SetCheck(bandChecks_[i], band.on);
    SetCheck(lockChecks_[i], band.startLocked);
    SetSpin(startSpins_[i], band.startBin);
    SetSpin(widthSpins_[i], band.widthBins);
  }
  const double values[] = {locals_.highHz,           locals_.lowHz,
                           locals_.bands[0].startHz, locals_.bands[0].widthHz,
                           locals_.bands[1].startHz, locals_.bands[1].widthHz,
                           locals_.bands[2].startHz, locals_.bands[2].widthHz};
  for (size_t i = 0; i < entries_.size(); ++i) {
    // What the operator is still typing stays until the entry is left.
    if (entries_[i]->isModified()) continue;
    entries_[i]->setText(QString::fromStdString(FormatHz(values[i])));
  }
}

void DspControlWindow::AcceptEntry(FrequencyField field) {
  QLineEdit* entry = Entry(field);
  // Only entries the operator has changed are taken. The flag is cleared first, so invalid text is
  // not retried, and ShowLocals then rewrites it with the last valid value.
  if (!entry->isModified()) return;
  entry->setModified(false);
  const std::optional<double> hz = ParseHz(entry->text().toStdString());
  if (!hz) {
    ShowLocals();
    return;
  }
  EnterFrequency(field, *hz);
}

void DspControlWindow::EnterFrequency(FrequencyField field, double hz) {
  const bool focusWidth = rules_.Enter(locals_, field, hz);
  Apply();
  if (focusWidth) {
    // Only fields that belong to a band can move the focus to that band's width entry.
    if (const auto band = BandOf(field))
      Entry(kWidthFields[static_cast<size_t>(*band)])->setFocus();
  }
}

void DspControlWindow::TakePendingEntries() {
  for (size_t i = 0; i < entries_.size(); ++i) AcceptEntry(static_cast<FrequencyField>(i));
}

void DspControlWindow::BinSpun(QSpinBox* spin, int value) {
  // The LMS and squelch values are narrowed to one byte. Bin cutoffs are applied first, and the Hz
  // cutoffs are then recomputed from the bins.
  const auto byte = static_cast<uint8_t>(value);
  if (spin == highBin_) locals_.highBin = static_cast<uint16_t>(value);
  if (spin == lowBin_) locals_.lowBin = static_cast<uint16_t>(value);
  if (spin == lmsLen_) locals_.lmsLen = byte;
  if (spin == lmsDelay_) locals_.lmsDelay = byte;
  if (spin == squelchCut_) locals_.squelchCut = byte;
  Apply();
  rules_.CutoffsFromBins(locals_);
  ShowLocals();
}

void DspControlWindow::StartChanged(BandIndex band, int value) {
  BandSettings& b = locals_.Band(band);
  b.startBin = static_cast<uint16_t>(value);
  // The width is cut before the engine sees the band, so its end never
  // passes the top of the spectrum.
  const bool focusWidth = rules_.StartSpun(b);
  Apply();
  if (focusWidth) Entry(kWidthFields[static_cast<size_t>(band)])->setFocus();
}

void DspControlWindow::WidthChanged(BandIndex band, int value) {
  BandSettings& b = locals_.Band(band);
  b.widthBins = static_cast<uint16_t>(value);
  // The width is limited before Apply. Only afterwards may WidthSpun move the start.
  ReceiveRules::LimitWidth(b);
  Apply();
  const bool startMoved = rules_.WidthSpun(b);
  ShowLocals();
  if (!startMoved) return;
  // The moved start goes to the engine as if the operator had entered it.
  const FrequencyField start = kStartFields[static_cast<size_t>(band)];
  Entry(start)->setModified(true);
  // The zero timer accepts the entry after the current spin signal has returned.
  QTimer::singleShot(0, this, [this, start] { AcceptEntry(start); });
}

bool DspControlWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto found = std::find(entries_.begin(), entries_.end(), watched);
  // Only the frequency entries are filtered; every other object goes to QWidget.
  if (found == entries_.end()) return QWidget::eventFilter(watched, event);
  const auto field = static_cast<FrequencyField>(found - entries_.begin());
  if (event->type() == QEvent::DragEnter) {
    auto* enter = static_cast<QDragEnterEvent*>(event);
    if (enter->mimeData()->hasText()) enter->acceptProposedAction();
    // A drag entry is consumed in every case, but it is accepted only when it carries text.
    return true;
  }
  if (event->type() != QEvent::Drop) return QWidget::eventFilter(watched, event);
  auto* drop = static_cast<QDropEvent*>(event);
  const std::optional<double> value =
      DroppedHz(locals_, field, drop->mimeData()->text().toStdString());
  // The drop is always accepted. When DroppedHz gives nothing, no entry changes.
  drop->acceptProposedAction();
  if (!value) return true;
  QLineEdit* entry = Entry(field);
  entry->setText(QString::fromStdString(FormatHz(*value)));
  entry->setModified(true);
  // The dropped value is marked as typed and accepted later, just as a typed entry would be.
  QTimer::singleShot(0, this, [this, field] { AcceptEntry(field); });
  return true;
}

void DspControlWindow::LoadPreset(const PresetRecord& preset) {
  rules_.Load(locals_, preset);
  // A preset's delay was chosen with its stages.
  Apply(StageChange::kKeepsDelay);
  PostToFrame(kEventLevel);
}

void DspControlWindow::FillPreset(PresetRecord& preset) {
  uint16_t displayStartBin = 0;
  {
    auto locked = context_.engine.Edit();
    // The start bin is read under a short edit and saved into the preset together with the locals.
    displayStartBin = locked->displayStartBin;
  }
  rules_.Save(locals_, preset, displayStartBin);
  ShowLocals();
}

void DspControlWindow::AllOff() {
  ReceiveRules::AllOff(locals_);
  Apply();
}

}  // namespace sonarch
