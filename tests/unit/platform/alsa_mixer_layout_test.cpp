#include "platform/mixer/alsa_mixer_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sonarch {
namespace {

// Reads the element list out of an `amixer` listing: the control lines, their
// capabilities and the items of enumerations. '#' lines are the fixture's notes.
std::vector<AlsaElementInfo> LoadListing(const std::string& file) {
  std::ifstream in(std::string(SONARCH_FIXTURES) + "/mixer/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<AlsaElementInfo> elements;
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    if (line.starts_with("Simple mixer control '")) {
      const size_t close = line.rfind('\'');
      AlsaElementInfo element;
      element.name = line.substr(22, close - 22);
      element.index = static_cast<unsigned>(std::stoul(line.substr(close + 2)));
      elements.push_back(element);
      continue;
    }
    std::istringstream words(line);
    std::string key;
    words >> key;
    AlsaElementInfo& element = elements.back();
    if (key == "Capabilities:") {
      for (std::string cap; words >> cap;) {
        element.playbackVolume |= cap == "pvolume";
        element.playbackSwitch |= cap == "pswitch";
        element.captureVolume |= cap == "cvolume";
        element.captureSwitch |= cap == "cswitch";
        element.commonVolume |= cap == "volume";
        element.commonSwitch |= cap == "switch";
        element.captureEnum |= cap == "cenum";
      }
    } else if (key == "Items:") {
      const std::string rest = line.substr(line.find("Items:") + 6);
      for (size_t open = rest.find('\''); open != std::string::npos;
           open = rest.find('\'', rest.find('\'', open + 1) + 1)) {
        const size_t end = rest.find('\'', open + 1);
        element.enumItems.push_back(rest.substr(open + 1, end - open - 1));
      }
    }
  }
  return elements;
}

const char* TypeName(LineType type) {
  switch (type) {
    case LineType::kSpeakers:
      return "speakers";
    case LineType::kRecording:
      return "recording";
    case LineType::kUndefined:
      return "undefined";
    case LineType::kLine:
      return "line";
    case LineType::kMicrophone:
      return "microphone";
    case LineType::kSynthesizer:
      return "synthesizer";
    case LineType::kCompactDisc:
      return "cd";
    case LineType::kTelephone:
      return "telephone";
    case LineType::kAuxiliary:
      return "aux";
    case LineType::kAnalog:
      return "analog";
    case LineType::kDigital:
      return "digital";
    case LineType::kPcSpeaker:
      return "pc speaker";
    case LineType::kWaveOut:
      return "wave-out";
  }
  return "?";
}

// One line as "<name>: <type> [v][m][b]" (volume, mute, boost), sources
// indented under their destination.
std::vector<std::string> Describe(const AlsaMixerLayout& layout) {
  std::vector<std::string> lines;
  for (const MixerLine& line : layout.lines) {
    std::string text = (line.destination < 0 ? "" : "  ") + line.name + ": " + TypeName(line.type);
    if (line.hasVolume) text += " v";
    if (line.hasMute) text += " m";
    if (line.hasBoost) text += " b";
    lines.push_back(text);
  }
  return lines;
}

struct CardCase {
  const char* fixture;
  std::vector<std::string> lines;
  std::vector<std::string> choices;
  bool choicesByEnumeration;
};

void PrintTo(const CardCase& card, std::ostream* out) {
  *out << card.fixture;
}

class RecordedCards : public testing::TestWithParam<CardCase> {};

TEST_P(RecordedCards, ElementsMapToLines) {
  const CardCase& card = GetParam();
  const AlsaMixerLayout layout = MapAlsaElements(LoadListing(card.fixture));
  EXPECT_EQ(Describe(layout), card.lines);
  EXPECT_EQ(layout.recordingChoices, card.choices);
  EXPECT_EQ(layout.sourceEnum >= 0, card.choicesByEnumeration);
  ASSERT_EQ(layout.bindings.size(), layout.lines.size());
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const MixerLine& line = layout.lines[i];
    // Every control a line offers has an element behind it.
    if (line.hasVolume || line.hasMute) {
      EXPECT_GE(layout.bindings[i].element, 0) << line.name;
    }
    if (line.hasBoost) {
      EXPECT_GE(layout.bindings[i].boostElement, 0) << line.name;
    }
    if (line.destination >= 0) {
      EXPECT_TRUE(IsDestination(layout.lines[static_cast<size_t>(line.destination)].type));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedCards,
                         testing::Values(
                             // Headphone and the S/PDIF output are left alone; the mic's boost is a
                             // gain step shared by both directions; with no selector of its own the
                             // capture stage is the one source.
                             CardCase{"hda_desktop.amixer",
                                      {"Master: speakers v m", "  PCM: wave-out v",
                                       "  Mic: microphone v m b", "Capture: recording",
                                       "  Capture: undefined v"},
                                      {"Capture"},
                                      false},
                             // The enumeration's entries are the recording sources.
                             CardCase{"hda_input_source.amixer",
                                      {"Master: speakers v m", "Capture: recording v",
                                       "  Mic: microphone", "  Line: line"},
                                      {"Mic", "Line"},
                                      true},
                             // Monitor and capture sides of one mic; automatic gain is no line.
                             CardCase{"usb_cm108.amixer",
                                      {"Speaker: speakers v m", "  Mic: microphone v m",
                                       "Capture: recording", "  Mic: microphone v"},
                                      {"Mic"},
                                      false},
                             // Only capture levels; the outputs are not sources of any mix.
                             CardCase{"usb_umc204hd.amixer",
                                      {"Speakers: speakers", "Capture: recording",
                                       "  Mic: microphone v", "  Mic 2: microphone v"},
                                      {"Mic", "Mic 2"},
                                      false}),
                         [](const testing::TestParamInfo<CardCase>& param) {
                           std::string name = param.param.fixture;
                           name.resize(name.find('.'));
                           return name;
                         });

TEST(AlsaMixerLayout, RolesAndBoostNamesAcrossCodecs) {
  const auto element = [](const char* name, bool playback, bool capture) {
    AlsaElementInfo info;
    info.name = name;
    info.playbackVolume = info.playbackSwitch = playback;
    info.captureVolume = info.captureSwitch = capture;
    return info;
  };
  std::vector<AlsaElementInfo> elements{
      element("Headphone", true, false), element("Speaker", true, false),
      element("Line", true, true),       element("CD", true, true),
      element("Synth", true, false),     element("Aux", true, false),
      element("Front Mic", true, false), element("Front Mic Boost", false, true),
      element("Line 20dB", true, false), element("Digital", false, true)};
  const AlsaMixerLayout layout = MapAlsaElements(elements);
  EXPECT_EQ(Describe(layout),
            (std::vector<std::string>{"Speaker: speakers v m", "  Line: line v m b", "  CD: cd v m",
                                      "  Synth: synthesizer v m", "  Aux: aux v m",
                                      "  Front Mic: microphone v m b", "Capture: recording",
                                      "  Line: line v b", "  CD: cd v"}));
  EXPECT_EQ(layout.recordingChoices, (std::vector<std::string>{"Line", "CD"}));
}

TEST(AlsaMixerLayout, VolumeScaleRoundTripsEveryStep) {
  for (const auto& [min, max] :
       {std::pair{0L, 3L}, {0L, 31L}, {0L, 87L}, {-10239L, 0L}, {0L, 255L}, {0L, 65535L}}) {
    EXPECT_EQ(VolumeToRaw(0, min, max), min);
    EXPECT_EQ(VolumeToRaw(kFullVolume, min, max), max);
    for (long raw = min; raw <= max; raw += std::max(1L, (max - min) / 500)) {
      EXPECT_EQ(VolumeToRaw(RawToVolume(raw, min, max), min, max), raw) << min << ".." << max;
    }
  }
  EXPECT_EQ(RawToVolume(5, 0, 0), 0);
}

}  // namespace
}  // namespace sonarch
