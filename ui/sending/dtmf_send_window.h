#pragma once

#include <QWidget>
#include <string_view>

#include "station/clip_playback.h"
#include "ui/common/ui_context.h"
#include "ui/sending/playback_tool.h"

class QPushButton;
class QSpinBox;

namespace sonarch {

// "DTMF Send": a telephone keypad that plays the digit's tone clip on each
// press. While it is open the engine lets go of its sound card (the clips
// play on their own stream) and the window is the engine's DtmfSend client.
class DtmfSendWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "DTMFSend";
  static constexpr const char* kHelpKeyword = "~Send DTMF Tones";
  // Posted to the window when the engine could not let go of its sound card.
  static constexpr int kEventSuspendFailed = 16;
  // Dialog units.
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 129;

  DtmfSendWindow(UiContext& context, ClipPlayback& clips, QWidget* parent = nullptr);
  ~DtmfSendWindow() override;

  // Plays the clip of keypad character `c`; a character without one plays nothing.
  void PlayDtmfDigit(char c);
  [[nodiscard]] bool Sending() const { return sending_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  [[nodiscard]] QPushButton* Button(char c) const;
  // Switches DTMF sending on or off: the mixer, the engine's devices and the
  // events that tell the other windows.
  void ToggleDtmfSending();
  void Shutdown();

  UiContext& context_;
  ClipPlayback& clips_;
  EngineDeviceHold engineDevices_;
  QSpinBox* volume_ = nullptr;
  int rememberedVolume_ = 0;
  bool sending_ = false;
  bool closed_ = false;
};

}  // namespace sonarch
