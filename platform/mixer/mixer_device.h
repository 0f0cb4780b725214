#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonarch {

// What a mixer line carries. Destinations are the mixes a card produces;
// sources feed one destination each.
enum class LineType : uint8_t {
  kSpeakers,   // destination: what the operator hears
  kRecording,  // destination: what the capture device records
  kUndefined,
  kLine,
  kMicrophone,
  kSynthesizer,
  kCompactDisc,
  kTelephone,
  kAuxiliary,
  kAnalog,
  kDigital,
  kPcSpeaker,
  kWaveOut,  // the card's playback stream heard in the mix
};

[[nodiscard]] constexpr bool IsDestination(LineType type) {
  return type == LineType::kSpeakers || type == LineType::kRecording;
}

// Sources an operator can feed a receiver into: everything but the card's
// own digital, beeper and playback paths.
[[nodiscard]] constexpr bool IsInputType(LineType type) {
  return !IsDestination(type) && type != LineType::kDigital && type != LineType::kPcSpeaker &&
         type != LineType::kWaveOut;
}

struct MixerLine {
  std::string name;
  LineType type = LineType::kUndefined;
  int destination = -1;  // index of the destination line a source feeds; -1 for a destination
  bool hasVolume = false;
  bool hasMute = false;
  bool hasBoost = false;
};

// Both channels of a line, 0..65535 each; mono lines read and take `left`.
struct ChannelVolume {
  uint16_t left = 0;
  uint16_t right = 0;
  friend bool operator==(const ChannelVolume&, const ChannelVolume&) = default;
};

inline constexpr uint16_t kFullVolume = 65535;

// An opened sound-card mixer. Lines are addressed by their index in Lines().
// Setters return 0 or a negative error code of the device layer; asking a line
// for a control it lacks gives nullopt or -ENOENT.
class MixerDevice {
 public:
  virtual ~MixerDevice() = default;

  [[nodiscard]] virtual const std::vector<MixerLine>& Lines() const = 0;

  [[nodiscard]] virtual std::optional<ChannelVolume> Volume(size_t line) = 0;
  [[nodiscard]] virtual int SetVolume(size_t line, ChannelVolume volume) = 0;
  [[nodiscard]] virtual std::optional<bool> Mute(size_t line) = 0;
  [[nodiscard]] virtual int SetMute(size_t line, bool mute) = 0;
  [[nodiscard]] virtual std::optional<bool> Boost(size_t line) = 0;
  [[nodiscard]] virtual int SetBoost(size_t line, bool on) = 0;

  // The recording destination's source selection: the names of the entries it
  // chooses among (empty when the card has no selector) and one flag per entry.
  [[nodiscard]] virtual const std::vector<std::string>& RecordingChoices() const = 0;
  [[nodiscard]] virtual int ReadRecordingSelection(std::vector<bool>& selection) = 0;
  [[nodiscard]] virtual int SetRecordingSelection(const std::vector<bool>& selection) = 0;
};

}  // namespace sonarch
