#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/alsa_mixer_layout.h"
#include "platform/mixer/mixer_device.h"

namespace sonarch {

struct AlsaCard {
  std::string id;    // the driver's card id, stable across boots ("PCH", "Device")
  std::string name;  // the card's short name ("HDA Intel PCH")
};

// The sound cards ALSA knows, in card order, at most `limit` of them. A machine
// without cards gives an empty list.
[[nodiscard]] std::vector<AlsaCard> ListAlsaCards(size_t limit);

// A card's simple mixer, its elements mapped to lines by MapAlsaElements. The
// mixer of a card that PipeWire or PulseAudio holds opens all the same.
class AlsaMixer final : public MixerDevice {
 public:
  // `control` is the card's control name, "hw:CARD=<id>". On failure returns
  // nullptr and sets `code` to ALSA's negative error code.
  [[nodiscard]] static std::unique_ptr<AlsaMixer> Open(const std::string& control, int& code);
  ~AlsaMixer() override;
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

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
  struct State;
  explicit AlsaMixer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace sonarch
