#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/client_slots.h"
#include "engine/engine_error.h"
#include "engine/engine_parameters.h"
#include "platform/mixer/mixer_devices.h"

namespace sonarch {

// The persistent settings the mixer routing reads.
struct MixerSettings {
  std::string mixer;                  // Mixer: device name; empty = the first device
  std::string mixerLine = "Line-In";  // MixerLine: the source the receiver feeds
  uint32_t mixerLineBoost = 2;        // MixerLineBoost: 0 off, 1 on, 2 leave as found
  uint16_t speakerVolume = 6;         // SpeakerVolume, 1..10
  int16_t bypassVolumeFactor = 3;     // BypassVolumeFactor, -32..32
};

// The engine state the routing follows, copied by the caller at each call.
struct RoutingState {
  SuspendState suspendState = SuspendState::kRunning;
  uint16_t inputVolume = 0;  // EngineParameters::inputVolume
  bool fileInputMode = false;
  uint8_t keyerState = 0;  // the Morse keyer's state; 3 = keying
};

inline constexpr const char* kMixerOpenError = "Unable to open sound card mixer!";

// Drives the sound card's mixer for the engine: while the engine processes,
// the receiver's line is recorded but only the processed playback is heard;
// while it is bypassed, the line is heard straight through the card. Every
// value changed is written back when the mixer is let go.
//
// Not thread-safe: the engine calls it under EngineLock.
class MixerControl {
 public:
  MixerControl(MixerDevices& devices, const ClientSlots& clients, MixerSettings& settings,
               EngineError& error);
  ~MixerControl();
  MixerControl(const MixerControl&) = delete;
  MixerControl& operator=(const MixerControl&) = delete;

  // The device named by the setting Mixer, else the first device, whose name
  // is then stored in Mixer. Its pcmName is what the wave layer opens.
  [[nodiscard]] MixerDeviceInfo ChooseDevice();

  // Opens the chosen device, saves and sets the starting state, then routes.
  // False with error 12 or 13 recorded; nothing is left changed then.
  [[nodiscard]] bool OpenMixer(const RoutingState& state);
  // Writes back every saved value and closes the mixer. Harmless when closed.
  void RestoreMixer();
  // Restores, then opens again unless the engine is stopping or no window that
  // uses audio is registered. False when the new opening failed.
  [[nodiscard]] bool ReopenMixerIfNeeded(const RoutingState& state, bool stopping);
  // Mutes and volumes for the registered clients and `state`; nothing while
  // the mixer is closed.
  void ApplyAudioRouting(const RoutingState& state);

  void SetSpeakerMute(bool mute);
  // The receiver's line (and every line of its name) in the speakers mix.
  void SetLineInputMute(bool mute);
  // At the start of the processing thread: the CW mode hears the MIDI
  // sidetone at full volume; other modes silence the synthesizer.
  void SetSynthState(bool cwMode);

  // For the audio wizard: the names of the listed devices whose mixer opens
  // (the open one among them), at most 20.
  [[nodiscard]] std::vector<std::string> ListDevices();
  // For the audio wizard, on any listed device (opened briefly when it is not
  // the open one): the distinct names of the lines a receiver can feed, at
  // most 100 of up to 63 characters; and a line's boost, 0 off, 1 on, 2 when
  // the line has no boost control.
  [[nodiscard]] std::vector<std::string> ListInputLines(const std::string& device);
  [[nodiscard]] int BoostState(const std::string& device, const std::string& line);

  [[nodiscard]] bool IsOpen() const { return mixerOpen_; }

 private:
  struct SavedLine {
    size_t line = 0;
    std::optional<ChannelVolume> volume;
    std::optional<bool> mute;
  };
  struct Roles {
    std::optional<size_t> speakers;
    std::optional<size_t> recording;
    std::optional<size_t> synth;
    std::optional<size_t> cd;
    std::optional<size_t> waveOut;
    std::optional<size_t> inputLine;
    std::vector<size_t> lineInput;  // the input line and every line of the same name
  };

  void FindRoles();
  void Save(size_t line);
  void Set(const std::optional<size_t>& line, std::optional<uint16_t> volume,
           std::optional<bool> mute);
  [[nodiscard]] bool SelectRecordingSource();
  [[nodiscard]] bool Fail(ErrorKind kind, int code);
  // The open mixer when `device` is the one open, else `device` opened into
  // `temporary`; null when it cannot be opened.
  [[nodiscard]] MixerDevice* Borrow(const std::string& device,
                                    std::unique_ptr<MixerDevice>& temporary);

  MixerDevices& devices_;
  const ClientSlots& clients_;
  MixerSettings& settings_;
  EngineError& error_;

  std::unique_ptr<MixerDevice> mixer_;
  std::string openName_;
  Roles roles_;
  std::vector<SavedLine> saved_;
  std::optional<bool> savedBoost_;
  std::optional<std::vector<bool>> savedSelection_;
  bool mixerOpen_ = false;
};

}  // namespace sonarch
