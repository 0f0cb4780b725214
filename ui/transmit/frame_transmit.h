#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/serial/serial_line.h"
#include "station/push_to_talk.h"
#include "ui/common/ui_context.h"
#include "ui/dsp/transmit_control.h"
#include "ui/sending/voice_keyer.h"

namespace sonarch {

// The frame's transmit side: push-to-talk on the port chosen in "Hardware
// Interface Selection", transmit mode, and the programs of Ctrl+F2..F10.
// The voice keyer's clips go to `voiceKeyer`. The frame owns it for the whole
// run and hands it to the DSP and speech windows.
class FrameTransmit final : public TransmitControl {
 public:
  // Failures nobody is shown in a box go to the messages log and to
  // `statusLine`. Messages from other threads are shown on `owner`'s.
  FrameTransmit(UiContext& context, SerialPorts& ports, QObject* owner,
                std::function<void(const QString&)> statusLine, VoiceKeyer& voiceKeyer);

  // Message 1062 without a port chosen, 1063 when it cannot be opened.
  bool OpenPttPort() override;
  void ClosePttPort() override;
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

  UiContext& context_;
  SerialPorts& ports_;
  QPointer<QObject> owner_;
  std::function<void(const QString&)> statusLine_;
  PushToTalk ptt_;
  VoiceKeyer& voiceKeyer_;
};

// The device path of the stored "ComPort" ("COMn:" read as a built-in port).
std::string StoredPttDevice(const SettingsStore& settings);

// Opens `device` and lets it go at once: whether push-to-talk could use it.
// Empty when it opened, else why not.
std::string TestOpenPort(SerialPorts& ports, const std::string& device);

}  // namespace sonarch
