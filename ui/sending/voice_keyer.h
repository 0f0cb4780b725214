#pragma once

#include <QPointer>
#include <cstdint>

#include "platform/timer/timer_service.h"
#include "station/clip_playback.h"
#include "ui/common/ui_context.h"
#include "ui/sending/dvk_sender_window.h"

namespace sonarch {

// The digital voice keyer: sends the wave file of a function key, with its
// repetitions and pauses, through the sending window "Digital Audio Keyer -
// Sending...", one at a time. Pauses run on `clock`.
class VoiceKeyer {
 public:
  VoiceKeyer(UiContext& context, ClipPlayback& clips, TimerService& clock, DvkKeying ptt);
  ~VoiceKeyer();
  VoiceKeyer(const VoiceKeyer&) = delete;
  VoiceKeyer& operator=(const VoiceKeyer&) = delete;

  // F2..F10 (key codes 113..121) from the DSP control window, or the speech
  // window in transmit mode, which hides itself when this returns true and
  // is shown again when the sending ends.
  // False, with nothing sent, for another key code, a key without a file,
  // a file that is gone or a first play that fails.
  [[nodiscard]] bool SendDvkClip(int keyCode);
  // The recording window's playback: the recording is sent once; while the
  // recording window is open the transmitter is never keyed.
  [[nodiscard]] bool SendRecording();
  // The DSP control window's "DVK repeat" option.
  [[nodiscard]] uint8_t DvkRepeat() const { return dvkRepeat_; }
  void SetDvkRepeat(uint8_t on) { dvkRepeat_ = on; }
  // Stops an open sending window and closes it.
  void StopDvkSender();

  // The open sending window, if any.
  [[nodiscard]] DvkSenderWindow* Sender() const { return sender_; }

 private:
  [[nodiscard]] bool Send(DvkSendJob job);

  UiContext& context_;
  ClipPlayback& clips_;
  TimerService& clock_;
  DvkKeying ptt_;
  uint8_t dvkRepeat_ = 0;
  QPointer<DvkSenderWindow> sender_;
};

}  // namespace sonarch
