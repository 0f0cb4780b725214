#pragma once

#include <cstdint>

namespace sonarch {

// What the DSP control, speech and recording windows ask of the transmit
// side: the push-to-talk port, transmit mode, the voice keyer's clips and
// repeat option, and the programs on Ctrl+F2..Ctrl+F10. Key codes are
// 113..121 for F2..F10 and 625..633 with Ctrl.
class TransmitControl {
 public:
  virtual ~TransmitControl() = default;
  // False when the port cannot be opened (the implementation shows why).
  [[nodiscard]] virtual bool OpenPttPort() = 0;
  virtual void ClosePttPort() = 0;
  virtual void SetTransmitMode(bool on) = 0;
  // True when the clip's sender started; the window then hides until the
  // transmit mode ends. A failure is shown by the implementation.
  [[nodiscard]] virtual bool SendDvkClip(int keyCode) = 0;
  // The recording window's file, sent once; true when its sender started,
  // and the recording window then hides until the sending ends.
  [[nodiscard]] virtual bool SendRecording() = 0;
  virtual void RunFunctionKeyProgram(int keyCode) = 0;
  // The voice keyer's "ignore repeat" option.
  [[nodiscard]] virtual uint8_t DvkRepeat() const = 0;
  virtual void SetDvkRepeat(uint8_t on) = 0;
  // Stops an open voice-keyer sender and closes it.
  virtual void StopDvkSender() = 0;
};

// Until a transmit side is fitted: no port, no clips, no programs.
class NoTransmit final : public TransmitControl {
 public:
  bool OpenPttPort() override { return true; }
  void ClosePttPort() override {}
  void SetTransmitMode(bool) override {}
  bool SendDvkClip(int) override { return false; }
  bool SendRecording() override { return false; }
  void RunFunctionKeyProgram(int) override {}
  uint8_t DvkRepeat() const override { return dvkRepeat_; }
  void SetDvkRepeat(uint8_t on) override { dvkRepeat_ = on; }
  void StopDvkSender() override {}

 private:
  uint8_t dvkRepeat_ = 0;
};

}  // namespace sonarch
