#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer/mixer_device.h"

namespace sonarch {

// What ALSA's simple mixer reports about one element.
struct AlsaElementInfo {
  std::string name;
  unsigned index = 0;
  bool playbackVolume = false;
  bool playbackSwitch = false;
  bool captureVolume = false;
  bool captureSwitch = false;
  bool commonVolume = false;  // one volume shared by both directions
  bool commonSwitch = false;
  bool captureEnum = false;
  std::vector<std::string> enumItems;  // filled for an enumerated element
};

enum class ElementSide : uint8_t { kPlayback, kCapture };

// Where a line's controls live on the card.
struct AlsaLineBinding {
  int element = -1;  // -1: an entry of the source enumeration without an element of its own
  ElementSide side = ElementSide::kPlayback;
  int boostElement = -1;
};

// A card's elements seen as mixer lines: the speakers destination with the
// sources heard in it (playback side), then the recording destination with
// the sources it can record (capture side).
struct AlsaMixerLayout {
  std::vector<MixerLine> lines;
  std::vector<AlsaLineBinding> bindings;  // one per line
  std::vector<std::string> recordingChoices;
  int sourceEnum = -1;  // the capture-source enumeration, when the card has one
  std::vector<int>
      choiceElements;  // otherwise the element whose capture switch selects each choice
};

[[nodiscard]] AlsaMixerLayout MapAlsaElements(const std::vector<AlsaElementInfo>& elements);

// The line name of an element: its name, numbered from 2 when the card has
// several elements of that name.
[[nodiscard]] std::string ElementLineName(const AlsaElementInfo& element);

// 0..65535 to an element's own range and back, rounding to the nearest step so
// that a value read and written back leaves the element where it was.
[[nodiscard]] long VolumeToRaw(uint16_t volume, long min, long max);
[[nodiscard]] uint16_t RawToVolume(long raw, long min, long max);

}  // namespace sonarch
