#include "platform/mixer/simulated_mixer.h"

#include <cerrno>

namespace sonarch {

struct SimulatedMixer::Card {
  struct Controls {
    ChannelVolume volume{0x8000, 0x8000};
    bool mute = false;
    bool boost = false;
  };

  std::vector<MixerLine> lines;
  std::vector<Controls> controls;
  std::vector<std::string> choices{"Line-In", "Microphone", "CD"};
  std::vector<bool> selection{false, true, false};
  bool failOpen = false;
  bool failSelection = false;
  std::shared_ptr<std::atomic<float>> captureGain = std::make_shared<std::atomic<float>>(1.0f);

  Card() {
    const auto speakers = static_cast<int>(kSpeakers);
    const auto recording = static_cast<int>(kRecording);
    lines = {
        {"Speakers", LineType::kSpeakers, -1, true, true, false},
        {"Line-In", LineType::kLine, speakers, true, true, false},
        {"Microphone", LineType::kMicrophone, speakers, true, true, true},
        {"CD", LineType::kCompactDisc, speakers, true, true, false},
        {"Synth", LineType::kSynthesizer, speakers, true, true, false},
        {"PCM", LineType::kWaveOut, speakers, true, true, false},
        {"Recording", LineType::kRecording, -1, true, false, false},
        {"Line-In", LineType::kLine, recording, true, false, false},
        {"Microphone", LineType::kMicrophone, recording, true, false, false},
        {"CD", LineType::kCompactDisc, recording, true, false, false},
    };
    controls.resize(lines.size());
  }

  [[nodiscard]] bool Has(size_t line, bool MixerLine::*control) const {
    return line < lines.size() && lines[line].*control;
  }

  void UpdateCaptureGain() {
    constexpr float kUnity = 0x8000;
    float gain = 0.0f;
    for (size_t choice = 0; choice < selection.size(); ++choice) {
      if (!selection[choice]) continue;
      const ChannelVolume volume = controls[kRecordLineIn + choice].volume;
      gain = (static_cast<float>(volume.left) + static_cast<float>(volume.right)) / 2 / kUnity;
      break;
    }
    captureGain->store(gain);
  }
};

SimulatedMixer::SimulatedMixer() : card_(std::make_shared<Card>()) {}

void SimulatedMixer::FailOpen(bool fail) {
  card_->failOpen = fail;
}
bool SimulatedMixer::OpenFails() const {
  return card_->failOpen;
}
void SimulatedMixer::FailRecordingSelection(bool fail) {
  card_->failSelection = fail;
}

std::shared_ptr<const std::atomic<float>> SimulatedMixer::CaptureGain() const {
  return card_->captureGain;
}

const std::vector<MixerLine>& SimulatedMixer::Lines() const {
  return card_->lines;
}

std::optional<ChannelVolume> SimulatedMixer::Volume(size_t line) {
  if (!card_->Has(line, &MixerLine::hasVolume)) return std::nullopt;
  return card_->controls[line].volume;
}

int SimulatedMixer::SetVolume(size_t line, ChannelVolume volume) {
  if (!card_->Has(line, &MixerLine::hasVolume)) return -ENOENT;
  card_->controls[line].volume = volume;
  card_->UpdateCaptureGain();
  return 0;
}

std::optional<bool> SimulatedMixer::Mute(size_t line) {
  if (!card_->Has(line, &MixerLine::hasMute)) return std::nullopt;
  return card_->controls[line].mute;
}

int SimulatedMixer::SetMute(size_t line, bool mute) {
  if (!card_->Has(line, &MixerLine::hasMute)) return -ENOENT;
  card_->controls[line].mute = mute;
  return 0;
}

std::optional<bool> SimulatedMixer::Boost(size_t line) {
  if (!card_->Has(line, &MixerLine::hasBoost)) return std::nullopt;
  return card_->controls[line].boost;
}

int SimulatedMixer::SetBoost(size_t line, bool on) {
  if (!card_->Has(line, &MixerLine::hasBoost)) return -ENOENT;
  card_->controls[line].boost = on;
  return 0;
}

const std::vector<std::string>& SimulatedMixer::RecordingChoices() const {
  return card_->choices;
}

int SimulatedMixer::ReadRecordingSelection(std::vector<bool>& selection) {
  if (card_->failSelection) return -EIO;
  selection = card_->selection;
  return 0;
}

int SimulatedMixer::SetRecordingSelection(const std::vector<bool>& selection) {
  if (card_->failSelection) return -EIO;
  if (selection.size() != card_->choices.size()) return -EINVAL;
  card_->selection = selection;
  card_->UpdateCaptureGain();
  return 0;
}

}  // namespace sonarch
