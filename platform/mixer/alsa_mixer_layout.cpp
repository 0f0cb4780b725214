/*
 * Turns a list of described ALSA elements into mixer lines by matching their lowercased names. The
 * Speakers destination is always the first line, followed by its playback sources, then, when
 * anything can be recorded, a Capture destination and its recorded sources. Boost elements are
 * attached last, each to the source line whose name is the longest word prefix of the boost's
 * name. Bindings run parallel to lines and hold indices into the input list, or -1 for no element.
 * Helpers scale volumes linearly between a card's raw range and 0..kFullVolume.
 */
#include "platform/mixer/alsa_mixer_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

namespace sonarch {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Each char goes through unsigned char before tolower, so bytes above 127 do not pass negative
  // values to it.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool IsBoost(std::string_view lower) {
  return Contains(lower, "boost") || Contains(lower, "20 db") || Contains(lower, "20db");
}

// Elements that set what leaves the card rather than what feeds its mix. Only
// the first speakers element found stands for the speakers destination; the
// others are left alone so that the engine never mutes a headphone jack.
bool IsOutput(std::string_view lower) {
  static constexpr std::array<std::string_view, 13> kOutputs{
      "master",    "master mono", "hardware master", "speaker", "bass speaker",
      "headphone", "front",       "surround",        "center",  "lfe",
      "side",      "mono",        "headphone+lo"};
  // An exact name from the list counts; otherwise the prefixes below or the word "out" anywhere,
  // so "line out" is an output too.
  if (std::find(kOutputs.begin(), kOutputs.end(), lower) != kOutputs.end()) return true;
  return lower.starts_with("iec958") || lower.starts_with("hdmi") || lower.starts_with("spdif") ||
         Contains(lower, "out");
}

// The card's global capture gain after the source selection.
bool IsCaptureStage(std::string_view lower) {
  // Both names count as the stage here, but MapAlsaElements keeps only "capture" and drops
  // "digital".
  return lower == "capture" || lower == "digital";
}

bool IsSourceSelector(const AlsaElementInfo& element, std::string_view lower) {
  // A selector needs items and must not be a playback enumeration.
  if (element.enumItems.empty() || Contains(lower, "playback")) return false;
  return element.captureEnum || lower == "capture source" || lower == "input source";
}

LineType TypeOf(std::string_view lower) {
  // " mic" catches names like "front mic"; microphone is tested first, so "mic line" is a
  // microphone.
  if (lower.starts_with("mic") || Contains(lower, " mic")) return LineType::kMicrophone;
  if (lower.starts_with("line")) return LineType::kLine;
  if (lower.starts_with("cd")) return LineType::kCompactDisc;
  if (lower.starts_with("synth") || lower.starts_with("fm") || lower.starts_with("midi") ||
      lower.starts_with("wavetable")) {
    return LineType::kSynthesizer;
  }
  if (lower.starts_with("pcm") || lower.starts_with("wave")) return LineType::kWaveOut;
  if (lower.starts_with("aux")) return LineType::kAuxiliary;
  if (lower.starts_with("video") || lower.starts_with("tv")) return LineType::kAnalog;
  if (lower.starts_with("phone")) return LineType::kTelephone;
  if (lower.starts_with("beep") || lower.starts_with("pc speaker")) return LineType::kPcSpeaker;
  if (lower.starts_with("iec958") || lower.starts_with("spdif")) return LineType::kDigital;
  return LineType::kUndefined;
}

struct Source {
  MixerLine line;
  AlsaLineBinding binding;
  bool selectable = false;  // has a capture switch
};

Source MakeSource(const AlsaElementInfo& element, int index, ElementSide side) {
  Source source;
  source.line.name = ElementLineName(element);
  source.line.type = TypeOf(Lower(source.line.name));
  // No boost is bound yet; boosts are attached after all lines exist.
  source.binding = {index, side, -1};
  if (side == ElementSide::kPlayback) {
    source.line.hasVolume = element.playbackVolume || element.commonVolume;
    source.line.hasMute = element.playbackSwitch || element.commonSwitch;
  } else {
    source.line.hasVolume = element.captureVolume;
    // Capture sources carry no mute; a capture switch makes them a recording choice instead.
    source.selectable = element.captureSwitch;
  }
  return source;
}

// A boost element belongs to the lines whose name begins it: "Front Mic Boost"
// to "Front Mic", "Mic Boost (+20dB)" to "Mic".
std::string BoostOwner(std::string_view boostLower, const std::vector<MixerLine>& lines) {
  std::string owner;
  for (const MixerLine& line : lines) {
    const std::string lower = Lower(line.name);
    // The match must end at a word boundary: "mic" owns "mic boost" but not "microphone boost".
    // When lines "mic" and "mic 2" both fit "mic 2 boost", the longer "mic 2" wins.
    const bool prefix = boostLower.starts_with(lower) &&
                        (boostLower.size() == lower.size() || boostLower[lower.size()] == ' ');
    if (prefix && lower.size() > owner.size()) owner = lower;
  }
  return owner;
}

}  // namespace

std::string ElementLineName(const AlsaElementInfo& element) {
  // Index 0 keeps the bare name; index 1 becomes "Name 2".
  if (element.index == 0) return element.name;
  return element.name + " " + std::to_string(element.index + 1);
}

AlsaMixerLayout MapAlsaElements(const std::vector<AlsaElementInfo>& elements) {
  // Earlier names rank higher: with both "Speaker" and "Master" present, Master stands for the
  // speakers.
  static constexpr std::array<std::string_view, 3> kSpeakerNames{"master", "speaker", "headphone"};
  int speakers = -1;
  size_t speakersRank = kSpeakerNames.size();
  int captureStage = -1;
  int sourceEnum = -1;
  std::vector<int> boosts;
  std::vector<Source> heard;
  std::vector<Source> recorded;

  for (size_t i = 0; i < elements.size(); ++i) {
    const AlsaElementInfo& element = elements[i];
    const auto index = static_cast<int>(i);
    const std::string lower = Lower(element.name);
    // Enumerated elements never become lines; only the first one that looks like a source selector
    // is kept.
    if (!element.enumItems.empty()) {
      if (sourceEnum < 0 && IsSourceSelector(element, lower)) sourceEnum = index;
      continue;
    }
    if (IsBoost(lower)) {
      boosts.push_back(index);
      continue;
    }
    // A name not in the list gets rank 3, past the end, which fails the test below.
    const auto rank = static_cast<size_t>(
        std::find(kSpeakerNames.begin(), kSpeakerNames.end(), lower) - kSpeakerNames.begin());
    const bool plays = element.playbackVolume || element.playbackSwitch || element.commonVolume ||
                       element.commonSwitch;
    if (rank < kSpeakerNames.size() && plays) {
      // A speaker-named element that loses on rank is dropped, not turned into a source line.
      if (rank < speakersRank) speakers = index, speakersRank = rank;
      continue;
    }
    if (IsOutput(lower)) continue;
    if (IsCaptureStage(lower)) {
      if (lower == "capture" && captureStage < 0) captureStage = index;
      continue;
    }
    // A switch of unknown purpose (automatic gain, loopback) is no line.
    const bool known = TypeOf(lower) != LineType::kUndefined;
    // A playback line needs a known type or a real volume, so a switch-only element of unknown
    // type is skipped.
    if (plays && (known || element.playbackVolume || element.commonVolume)) {
      heard.push_back(MakeSource(element, index, ElementSide::kPlayback));
    }
    // A capture line needs a volume, or a switch on a known type.
    if (element.captureVolume || (element.captureSwitch && known)) {
      recorded.push_back(MakeSource(element, index, ElementSide::kCapture));
    }
  }

  AlsaMixerLayout layout;
  layout.sourceEnum = sourceEnum;
  // A card whose only capture control is "Capture" (many USB adapters) records
  // from that one source.
  if (recorded.empty() && sourceEnum < 0 && captureStage >= 0) {
    recorded.push_back(MakeSource(elements[static_cast<size_t>(captureStage)], captureStage,
                                  ElementSide::kCapture));
    // Cleared so the same element is not also bound to the Capture destination.
    captureStage = -1;
  }
  if (sourceEnum >= 0) {
    // Each item becomes a choice in item order, so choice i is ALSA item i; an item with no line
    // of the same name gets a line bound to no element.
    for (const std::string& item : elements[static_cast<size_t>(sourceEnum)].enumItems) {
      layout.recordingChoices.push_back(item);
      const bool known = std::any_of(recorded.begin(), recorded.end(),
                                     [&](const Source& s) { return s.line.name == item; });
      if (known) continue;
      Source entry;
      entry.line.name = item;
      entry.line.type = TypeOf(Lower(item));
      entry.binding.side = ElementSide::kCapture;
      recorded.push_back(entry);
    }
  } else {
    // Only sources with a capture switch are choices, with choiceElements kept parallel to
    // recordingChoices.
    for (const Source& source : recorded) {
      if (!source.selectable) continue;
      layout.recordingChoices.push_back(source.line.name);
      layout.choiceElements.push_back(source.binding.element);
    }
  }

  const auto add = [&layout](MixerLine line, AlsaLineBinding binding) {
    layout.lines.push_back(std::move(line));
    layout.bindings.push_back(binding);
  };
  const bool speakersPlay = speakers >= 0;
  // The Speakers line always exists; without a speaker element it stays bound to -1 with no volume
  // or mute.
  MixerLine speakersLine{"Speakers", LineType::kSpeakers, -1, false, false, false};
  if (speakersPlay) {
    const AlsaElementInfo& element = elements[static_cast<size_t>(speakers)];
    speakersLine.name = ElementLineName(element);
    speakersLine.hasVolume = element.playbackVolume || element.commonVolume;
    speakersLine.hasMute = element.playbackSwitch || element.commonSwitch;
  }
  add(speakersLine, {speakers, ElementSide::kPlayback, -1});
  for (Source& source : heard) {
    // Destination 0 is the Speakers line, added first.
    source.line.destination = 0;
    add(source.line, source.binding);
  }
  if (!recorded.empty() || captureStage >= 0) {
    // The Capture line's own index becomes the destination of every recorded source that follows
    // it.
    const auto destination = static_cast<int>(layout.lines.size());
    MixerLine recording{"Capture", LineType::kRecording, -1, false, false, false};
    recording.hasVolume =
        captureStage >= 0 && elements[static_cast<size_t>(captureStage)].captureVolume;
    add(recording, {captureStage, ElementSide::kCapture, -1});
    for (Source& source : recorded) {
      source.line.destination = destination;
      add(source.line, source.binding);
    }
  }

  for (const int boost : boosts) {
    const AlsaElementInfo& element = elements[static_cast<size_t>(boost)];
    const bool usable = element.playbackVolume || element.playbackSwitch || element.captureVolume ||
                        element.captureSwitch || element.commonVolume || element.commonSwitch;
    const std::string owner = BoostOwner(Lower(ElementLineName(element)), layout.lines);
    // A boost with no controls, or one whose name begins with no line's name, is dropped.
    if (!usable || owner.empty()) continue;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      MixerLine& line = layout.lines[i];
      // Destinations are skipped, and a line keeps the first boost bound to it; every source line
      // with the owner's name gets this boost.
      if (IsDestination(line.type) || line.hasBoost || Lower(line.name) != owner) continue;
      line.hasBoost = true;
      layout.bindings[i].boostElement = boost;
    }
  }
  return layout;
}

long VolumeToRaw(uint16_t volume, long min, long max) {
  // An empty or reversed range maps every volume to min.
  if (max <= min) return min;
  const double span = static_cast<double>(max - min);
  // Volume 0 gives min and kFullVolume gives max, with values between scaled linearly and rounded
  // to the nearest step.
  return min + std::lround(static_cast<double>(volume) * span / kFullVolume);
}

uint16_t RawToVolume(long raw, long min, long max) {
  if (max <= min) return 0;
  // A raw value the card reports outside its own range is clamped first, so the result stays
  // within 0..kFullVolume.
  const long clamped = std::clamp(raw, min, max);
  const double span = static_cast<double>(max - min);
  return static_cast<uint16_t>(
      std::lround(static_cast<double>(clamped - min) * kFullVolume / span));
}

}  // namespace sonarch
