#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/catalogue/data_table.h"
#include "settings/preset_book.h"
#include "settings/transmit_settings.h"
#include "ui/common/audio_panel.h"
#include "ui/common/dialog_units.h"
#include "ui/common/ui_context.h"
#include "ui/dsp/presets_strip.h"
#include "ui/dsp/transmit_control.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace sonarch {

class EqSlider;

// SpeechCtrlWindow, "Speech Control Window": the operator's panel for the
// transmit processing (noise gate, limiter, compression, transmit AGC and the
// seven-band equaliser). It opens hidden beside the DSP control window, on
// the same place of the frame, and the two take turns: this one shows while
// the engine is in transmit mode (kEventTxOn) and hides again on kEventTxOff. Every change
// of a control is copied into the engine's parameters under the engine lock.
class SpeechControlWindow final : public AudioPanel, private PresetOwner {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Speech Control Window";
  // Dialog units.
  static constexpr int kWidth = 319;
  static constexpr int kHeight = 113;

  // `transmit` must outlive the window.
  SpeechControlWindow(UiContext& context, TransmitControl& transmit, QWidget* parent = nullptr);
  ~SpeechControlWindow() override;

  void FunctionKey(int keyCode) override;

 protected:
  void TransmitModeChanged(bool on) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Layout.
  void BuildControls();
  void AddSliders();

  // The apply step and the controls' glue.
  void OpenValues();
  void ConnectControls();
  void Apply();
  void ShowLocals();
  void RefreshFromEngine();
  void PostToFrame(int number, uint8_t parameter = 0);

  // PresetOwner.
  void TakePendingEntries() override;
  void LoadPreset(const PresetRecord& preset) override;
  void FillPreset(PresetRecord& preset) override;
  void AllOff() override;

  // The buttons and the switches with more to them than a local.
  void BypassChanged();
  void AllowTxChanged();
  void Kill();

  TransmitControl& transmit_;
  DataTable presets_;
  PresetBook book_{presets_, kTransmitPresets};
  TransmitSettings locals_;
  uint8_t allowTx_ = 0;
  uint8_t dvkRepeat_ = 0;

  // The switches that map one to one onto a local.
  std::vector<std::pair<QCheckBox*, uint8_t TransmitSettings::*>> switches_;
  std::vector<std::pair<QSpinBox*, uint8_t TransmitSettings::*>> levels_;
  std::array<EqSlider*, kTxEqBands> sliders_{};
  QCheckBox* allowTxCheck_ = nullptr;
  QCheckBox* dvkRepeatCheck_ = nullptr;

  bool closed_ = false;
};

}  // namespace sonarch
