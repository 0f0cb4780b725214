#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

#include "data/catalogue/data_table.h"
#include "settings/preset_book.h"
#include "settings/receive_settings.h"
#include "ui/common/audio_panel.h"
#include "ui/common/dialog_units.h"
#include "ui/common/ui_context.h"
#include "ui/dsp/presets_strip.h"
#include "ui/dsp/transmit_control.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sonarch {

// DSPCtrlWindow, "DSP Control Window": the operator's panel for receive
// processing. While open it is the engine's DspControl client; every change
// of a control is copied into the engine's parameters under the engine lock.
//
// Opening closes the other audio windows, registers, posts kEventDspOpened to the main
// frame (which starts the engine) and loads the selected preset; closing
// shuts the engine down and posts kEventDspClosed.
class DspControlWindow final : public AudioPanel, private PresetOwner {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~DSP Control Window";
  // Dialog units.
  static constexpr int kWidth = 319;
  static constexpr int kHeight = 113;

  explicit DspControlWindow(UiContext& context, QWidget* parent = nullptr);
  ~DspControlWindow() override;

  // The transmit side; without one, transmit requests do nothing.
  void SetTransmitControl(TransmitControl* transmit);
  void FunctionKey(int keyCode) override;

 protected:
  void TransmitModeChanged(bool on) override;
  void FrameReshaped(int number) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Layout.
  void BuildControls();
  QLineEdit* AddEntry(FrequencyField field, const char* name, int x, int y, const char* tip);

  // Opening and closing.
  void OpenValues();
  void Shutdown();
  [[nodiscard]] QWidget* Frame() const;
  void PostToFrame(int number, uint8_t parameter = 0);

  // The apply step and the controls' glue.
  void ConnectControls();
  void Apply(StageChange stages = StageChange::kSetsDelay);
  void ShowLocals();
  void AcceptEntry(FrequencyField field);
  void EnterFrequency(FrequencyField field, double hz);
  void BinSpun(QSpinBox* spin, int value);
  void WidthChanged(BandIndex band, int value);
  void StartChanged(BandIndex band, int value);
  QLineEdit* Entry(FrequencyField field) const { return entries_[static_cast<size_t>(field)]; }

  // PresetOwner.
  void TakePendingEntries() override;
  void LoadPreset(const PresetRecord& preset) override;
  void FillPreset(PresetRecord& preset) override;
  void AllOff() override;

  // Bypass, transport, recording and transmit.
  void ConnectTransport();
  void BypassChanged();
  void BypassTick();
  void SetLineMute(bool mute);
  void Pause();
  void Play();
  void AllowTxChanged();
  void RefreshFromEngine();

  ReceiveRules rules_;
  ReceiveSettings locals_;
  DataTable presets_;
  PresetBook book_{presets_, kReceivePresets};
  NoTransmit noTransmit_;
  TransmitControl* transmit_ = &noTransmit_;

  // The switches that map one to one onto a local.
  std::vector<std::pair<QCheckBox*, uint8_t ReceiveSettings::*>> switches_;
  std::array<QLineEdit*, 8> entries_{};
  QSpinBox* highBin_ = nullptr;
  QSpinBox* lowBin_ = nullptr;
  std::array<QSpinBox*, kBandCount> startSpins_{};
  std::array<QSpinBox*, kBandCount> widthSpins_{};
  std::array<QCheckBox*, kBandCount> bandChecks_{};
  std::array<QCheckBox*, kBandCount> lockChecks_{};
  QSpinBox* lmsLen_ = nullptr;
  QSpinBox* lmsDelay_ = nullptr;
  QSpinBox* squelchCut_ = nullptr;
  QCheckBox* allowTx_ = nullptr;
  QCheckBox* dvkRepeat_ = nullptr;

  QTimer bypassTimer_;
  int bypassCounter_ = -1;  // hundredths of a second since a bypass change; -1 idle
  bool closed_ = false;
};

}  // namespace sonarch
