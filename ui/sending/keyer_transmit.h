#pragma once

#include "ui/dsp/transmit_control.h"
#include "ui/sending/voice_keyer.h"

namespace sonarch {

// The transmit side as far as it is fitted: the voice keyer's clips and its
// repeat option. No push-to-talk port, transmit mode or programs yet.
class KeyerTransmit final : public TransmitControl {
 public:
  explicit KeyerTransmit(VoiceKeyer& keyer) : keyer_(keyer) {}

  bool OpenPttPort() override { return true; }
  void ClosePttPort() override {}
  void SetTransmitMode(bool) override {}
  bool SendDvkClip(int keyCode) override { return keyer_.SendDvkClip(keyCode); }
  void RunFunctionKeyProgram(int) override {}
  uint8_t DvkRepeat() const override { return keyer_.DvkRepeat(); }
  void SetDvkRepeat(uint8_t on) override { keyer_.SetDvkRepeat(on); }
  void StopDvkSender() override { keyer_.StopDvkSender(); }

 private:
  VoiceKeyer& keyer_;
};

}  // namespace sonarch
