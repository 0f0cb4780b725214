#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "engine/audio_engine.h"
#include "platform/joystick/joystick_buttons.h"
#include "platform/midi/note_output.h"
#include "platform/timer/timer_service.h"
#include "tones/cw_side_effects.h"
#include "tones/morse_decoder.h"
#include "tones/morse_keyer.h"
#include "tones/morse_tables.h"
#include "tones/send_buffer.h"

namespace sonarch {

// The keyer's speeds, as the operator set them (words per minute, 3..50).
struct CwSpeeds {
  uint8_t charSpeed = 18;
  uint8_t wordSpeed = 13;
  bool rightHanded = true;
};

// Everything Morse the CW window owns: the code tables, the send buffer, the
// receive decoder fed by the engine, and the keyer playing on a timer into
// the synthesizer or the sidetone.
//
// Keyer, decoder and buffer are guarded by EngineLock: the engine ticks the
// decoder while holding it, and the timer callbacks and every call below
// take it. Nothing here may be called with EngineLock held except Decoder().
class CwStation final : public CwReceiver, private CwSideEffects, private KeyerTimer {
 public:
  // The keyer's note: program 4 on channel 1, note 66 at full velocity.
  static constexpr uint8_t kProgram = 4;
  static constexpr uint8_t kNote = 66;
  static constexpr uint8_t kVelocity = 127;
  static constexpr std::chrono::milliseconds kStepPeriod{55};
  static constexpr std::string_view kNoMidiText = "No capable midi device found!";
  static constexpr std::string_view kNoTimerText = "No capable timer device found!";

  // The sidetone opens on the default device of `sidetoneDevices` when the
  // sequencer is not tried or has no synthesizer. `note` is what the keyer
  // plays (kNote unless a recording needs another pitch).
  CwStation(AudioEngine& engine, ClientSlots& clients, TimerService& timer,
            WaveDevices& sidetoneDevices, bool trySequencer = true, uint8_t note = kNote);
  ~CwStation() override;
  CwStation(const CwStation&) = delete;
  CwStation& operator=(const CwStation&) = delete;

  // The joystick whose buttons 3 and 4 are the paddles, opened by KeyerStart
  // (the first joystick unless told otherwise; empty: no paddles).
  void UsePaddles(std::filesystem::path device) { paddleDevice_ = std::move(device); }
  // The paddles' joystick was found when the keyer started.
  [[nodiscard]] bool PaddlesConnected() const { return paddles_.IsOpen(); }

  // The CW window has opened and filled Client::CwControl (kEventCwOpened).
  // `code` is the Morse code table (empty when it could not be read: nothing
  // is then sent or decoded). False when no note output opens (engine error
  // 10 is recorded) or the engine does not start; the caller then closes the
  // window and calls KeyerStop, which shows the error. Starts the periodic
  // step; when no timer runs, error 9 is recorded and the main frame told.
  [[nodiscard]] bool KeyerStart(std::span<const MorseEntry> code, const CwSpeeds& speeds);
  // The CW window is closing, or the start failed. Shuts the engine down,
  // which shows an error recorded since the start.
  void KeyerStop();

  void SetTiming(const CwSpeeds& speeds);
  // False when the buffer is full.
  [[nodiscard]] bool QueueCharacter(char c);
  void QueueString(std::string_view text);
  void RemoveLastCharacter();
  // The send display's Clear: an element already started still finishes.
  void ClearSendBuffer();
  // Both decoders, their texts, the send buffer and the character being
  // keyed start afresh: the operator has tuned to another signal.
  void FullReset();
  // The send buffer's text and position, copied under EngineLock.
  struct SendView {
    std::string text;
    std::size_t position = 0;
  };
  [[nodiscard]] SendView SendText();
  // Still playing or holding unsent characters.
  [[nodiscard]] bool Busy();

  // For the CW window's readouts and buttons; take EngineLock around the use.
  [[nodiscard]] MorseDecoder& Decoder() { return decoder_; }
  [[nodiscard]] const MorseKeyer& Keyer() const { return keyer_; }

  // CwReceiver: the engine, EngineLock held.
  void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height) override;

 private:
  // CwSideEffects.
  void NoteOn() override;
  void NoteOff() override;
  void SendStateChanged() override;
  // KeyerTimer. Called with EngineLock held.
  void StartPeriodic() override;
  void StopPeriodic() override;
  void StartInterval(uint32_t ms) override;
  [[nodiscard]] uint32_t NowMs() const override;

  void OnPeriodic(uint32_t generation);
  void OnInterval(uint32_t generation);
  // The joystick's thread.
  void OnPaddles(uint32_t buttons);
  // The keyer's timing and the paddles' sides. EngineLock held.
  void ApplySpeeds(const CwSpeeds& speeds);

  AudioEngine& engine_;
  ClientSlots& clients_;
  TimerService& timer_;
  WaveDevices& sidetoneDevices_;
  bool trySequencer_;
  uint8_t note_;
  std::unique_ptr<NoteOutput> notes_;
  std::filesystem::path paddleDevice_{JoystickButtons::kFirstDevice};
  JoystickButtons paddles_;
  bool rightHanded_ = true;

  MorseTables tables_;
  SendBuffer sendBuffer_;
  MorseDecoder decoder_{tables_, sendBuffer_, *this};
  MorseKeyer keyer_{tables_, sendBuffer_, decoder_, *this, *this};

  // Timer callbacks already on their way when a timer was replaced or the
  // keyer stopped find another generation and do nothing.
  bool started_ = false;
  TimerService::Id periodicId_ = 0;
  TimerService::Id intervalId_ = 0;
  uint32_t periodicGeneration_ = 0;
  uint32_t intervalGeneration_ = 0;
};

}  // namespace sonarch
