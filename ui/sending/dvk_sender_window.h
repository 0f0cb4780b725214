#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/timer/timer_service.h"
#include "station/clip_playback.h"
#include "ui/common/ui_context.h"
#include "ui/sending/playback_tool.h"

class QLabel;
class QSpinBox;

namespace sonarch {

// The transmitter's keying as the voice keyer sees it.
struct DvkKeying {
  // Keys (true) or releases (false) the transmitter; none: nothing is keyed.
  std::function<void(bool on)> key;
  // Whether keying reaches a transmitter ("Allow transmit" is on and the
  // port is open): the sender then shows "Transmitting...".
  std::function<bool()> keyed;
};

// What one sending plays.
struct DvkSendJob {
  std::string title;
  std::string action;
  std::filesystem::path file;
  int repetitions = 0;       // plays after the first
  int pauseSeconds = 0;      // between plays
  QPointer<QWidget> caller;  // hidden while a play runs
};

// "Digital Audio Keyer - Sending...": plays a voice-keyer file to the
// transmitter, keyed for each play, and waits the pause between plays on
// the timer service. Each play has the engine let go of its sound card and
// hides the calling window; each end gives both back. Stop and Esc end it;
// so does switching the DSP window's "DVK repeat" option off.
class DvkSenderWindow final : public QWidget {
  Q_OBJECT

 public:
  // Dialog units.
  static constexpr int kWidth = 170;
  static constexpr int kHeight = 77;

  DvkSenderWindow(UiContext& context, ClipPlayback& clips, TimerService& clock, DvkKeying ptt,
                  std::function<bool()> repeatOn, DvkSendJob job, QWidget* parent = nullptr);
  ~DvkSenderWindow() override;

  // The first play; false (the window then closes) when it could not start.
  [[nodiscard]] bool Start();
  // Stop or Esc: ends the sending now, in a play or in a pause.
  void Stop();

  [[nodiscard]] int RepetitionsRemaining() const { return remaining_; }
  [[nodiscard]] bool Pausing() const { return pauseTimer_ != 0; }

 protected:
  void customEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  [[nodiscard]] bool Play();
  // The end of a play, asked for by the clip's end, Stop or a failure: the
  // transmitter and the sound card are let go, then either the pause to the
  // next play starts or the window closes.
  void EndPlay();
  // Lets go of what a play took; harmless when nothing plays.
  void Release();
  [[nodiscard]] bool RecorderOpen() const;

  UiContext& context_;
  ClipPlayback& clips_;
  TimerService& clock_;
  DvkKeying ptt_;
  std::function<bool()> repeatOn_;
  DvkSendJob job_;
  EngineDeviceHold engineDevices_;
  int remaining_ = 0;
  int rememberedVolume_ = 0;
  bool stopped_ = false;
  bool closed_ = false;
  TimerService::Id pauseTimer_ = 0;

  QLabel* remainingText_ = nullptr;
  QLabel* transmitting_ = nullptr;
  QSpinBox* volume_ = nullptr;
};

}  // namespace sonarch
