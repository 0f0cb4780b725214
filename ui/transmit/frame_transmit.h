#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/rig/ptt_line.h"
#include "station/push_to_talk.h"
#include "ui/common/ui_context.h"
#include "ui/dsp/transmit_control.h"
#include "ui/sending/voice_keyer.h"

class QWidget;

namespace sonarch {

// The frame's transmit side: push-to-talk on the line chosen in "Hardware
// Interface Selection", transmit mode, and the programs of Ctrl+F2..F10.
// The voice keyer's clips go to `voiceKeyer`. The frame owns it for the whole
// run and hands it to the DSP and speech windows.
//
// A serial line is open only while transmitting is allowed. A CAT or
// rig-server line stays open while it is the choice, for the rig's frequency
// and mode; it is keyed only while transmitting is allowed all the same.
// A line through Hamlib opens behind a progress window, so a rig that does
// not answer holds no window.
class FrameTransmit final : public TransmitControl {
 public:
  // Failures nobody is shown in a box go to the messages log and to
  // `statusLine`. Messages from other threads are shown on `owner`'s.
  FrameTransmit(UiContext& context, SerialPorts& ports, QObject* owner,
                std::function<void(const QString&)> statusLine, VoiceKeyer& voiceKeyer);

  // Message 1062 without a line chosen, 1063 when it cannot be opened.
  bool OpenPttPort() override;
  void ClosePttPort() override;
  // At start and after the choice changed: opens a CAT or rig-server line for
  // its readings, and lets go of a line that is no longer the choice. A line
  // in use while transmitting is allowed stays until that is switched off.
  void ConnectRig();
  // At shutdown: every line goes, unkeyed.
  void Disconnect();
  // Opens `choice` to see that it could key: empty when it could, else why
  // not. A rig held only for its readings is let go first. A rig read for its
  // frequency and mode stays open for that, unless the line in use for
  // transmitting must stay; any other line is let go at once.
  [[nodiscard]] std::string TestOpen(const PttChoice& choice);
  [[nodiscard]] RigReadout& Rig() { return readout_; }
  void SetTransmitMode(bool on) override;
  void RunFunctionKeyProgram(int keyCode) override;
  // Starts `program` (nothing when empty); a failure is logged and shown on
  // the status bar.
  void RunProgram(const QString& program);

  bool SendDvkClip(int keyCode) override { return voiceKeyer_.SendDvkClip(keyCode); }
  bool SendRecording() override { return voiceKeyer_.SendRecording(); }
  uint8_t DvkRepeat() const override { return voiceKeyer_.DvkRepeat(); }
  void SetDvkRepeat(uint8_t on) override { voiceKeyer_.SetDvkRepeat(on); }
  void StopDvkSender() override { voiceKeyer_.StopDvkSender(); }

  // Push-to-talk for the voice keyer: PttOn and PttOff around its clips,
  // SetTransmitMode, IsOpen.
  [[nodiscard]] PushToTalk& Ptt() { return ptt_; }
  // Whether keying reaches a transmitter: "Allow transmit" is on and the
  // port is open.
  [[nodiscard]] bool Keyed();

  // At start: a stored port that cannot be opened now is forgotten.
  void ForgetUnusablePort();

 private:
  void ReportFailure(const QString& what);
  void TimedOut();
  void Lost(const std::string& why);
  [[nodiscard]] bool TransmitAllowed();
  [[nodiscard]] bool HoldsForReadings();
  // Any open line goes first, so the new one finds its port free.
  PttOpen OpenLine(const PttChoice& choice, std::string* why);
  [[nodiscard]] QWidget* Window() const;

  UiContext& context_;
  PttLines lines_;
  QPointer<QObject> owner_;
  std::function<void(const QString&)> statusLine_;
  RigReadout readout_;
  PushToTalk ptt_;
  PttChoice opened_;  // the choice of the open line
  VoiceKeyer& voiceKeyer_;
};

// The device path of the stored COM port ("COMn:" read as a built-in port).
std::string StoredPttDevice(const SettingsStore& settings);

// The stored keying line, and storing one; the serial methods' port stays in
// the COM port setting.
PttChoice StoredPttChoice(const SettingsStore& settings);
[[nodiscard]] Status StorePttChoice(SettingsStore& settings, const PttChoice& choice);

}  // namespace sonarch
