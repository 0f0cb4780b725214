#pragma once

#include <atomic>
#include <memory>

#include "platform/mixer/mixer_device.h"

namespace sonarch {

// The "Virtual Sound Card" mixer, kept in memory: a speakers mix fed by
// Line-In, Microphone, CD, Synth and PCM, and a recording destination that
// selects one of Line-In, Microphone and CD. Copies share one card, so the
// card keeps its settings from one opening to the next like hardware does.
class SimulatedMixer final : public MixerDevice {
 public:
  static constexpr const char* kName = "Virtual Sound Card";

  // Line indices.
  static constexpr size_t kSpeakers = 0;
  static constexpr size_t kLineIn = 1;
  static constexpr size_t kMicrophone = 2;  // the only line with a boost switch
  static constexpr size_t kCd = 3;
  static constexpr size_t kSynth = 4;
  static constexpr size_t kPcm = 5;
  static constexpr size_t kRecording = 6;
  static constexpr size_t kRecordLineIn = 7;
  static constexpr size_t kRecordMicrophone = 8;
  static constexpr size_t kRecordCd = 9;

  SimulatedMixer();

  // Faults for tests: the card refuses to open, or refuses the recording
  // selection.
  void FailOpen(bool fail);
  [[nodiscard]] bool OpenFails() const;
  void FailRecordingSelection(bool fail);

  // How loud the card's input is heard: the volume of the selected recording
  // source, 1 at half scale (the card's default), 0 when nothing is selected.
  // The virtual sound card reads it on its own clock, hence the atomic.
  [[nodiscard]] std::shared_ptr<const std::atomic<float>> CaptureGain() const;

  [[nodiscard]] const std::vector<MixerLine>& Lines() const override;
  [[nodiscard]] std::optional<ChannelVolume> Volume(size_t line) override;
  [[nodiscard]] int SetVolume(size_t line, ChannelVolume volume) override;
  [[nodiscard]] std::optional<bool> Mute(size_t line) override;
  [[nodiscard]] int SetMute(size_t line, bool mute) override;
  [[nodiscard]] std::optional<bool> Boost(size_t line) override;
  [[nodiscard]] int SetBoost(size_t line, bool on) override;
  [[nodiscard]] const std::vector<std::string>& RecordingChoices() const override;
  [[nodiscard]] int ReadRecordingSelection(std::vector<bool>& selection) override;
  [[nodiscard]] int SetRecordingSelection(const std::vector<bool>& selection) override;

 private:
  struct Card;
  std::shared_ptr<Card> card_;
};

}  // namespace sonarch
