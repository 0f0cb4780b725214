#include "ui/dsp/dsp_window_rules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/block_geometry.h"

namespace sonarch {
namespace {

TEST(DroppedHzTest, ADroppedWidthIsTheBandsEnd) {
  ReceiveSettings settings;
  settings.Band(BandIndex::kPass1).startHz = 1000;
  EXPECT_DOUBLE_EQ(*DroppedHz(settings, FrequencyField::kBandPassWidthFreq1, "   1,234.56Hz"),
                   234.56);
  EXPECT_FALSE(DroppedHz(settings, FrequencyField::kBandPassWidthFreq1, "     999.00Hz"));
  EXPECT_DOUBLE_EQ(*DroppedHz(settings, FrequencyField::kBandPassFreq1, "   1,234.56Hz"), 1234.56);
  EXPECT_FALSE(DroppedHz(settings, FrequencyField::kHighFreq, "1234.56"));
}

TEST(InitialDisplayStartBinTest, TwoHertzAsWholeBins) {
  EXPECT_EQ(InitialDisplayStartBin(BinWidth(11024)), 0);
  EXPECT_EQ(InitialDisplayStartBin(0.125f), 16);
  EXPECT_EQ(InitialDisplayStartBin(0.3f), 6);
}

TEST(NormalWaveNameTest, ExtensionFallbackAndFullPath) {
  const std::filesystem::path here = std::filesystem::current_path();
  const struct {
    const char* name;
    const char* whenEmpty;
    std::string expected;
  } cases[] = {
      {"name", "", (here / "name.wav").string()},
      {".WAV", "DSPOut.wav", (here / "DSPOut.wav").string()},
      {".wav", "", ""},
      {"", "", ""},
      {"/tmp/take.WAV", "", "/tmp/take.WAV"},
      {"/tmp/take.mp3", "", "/tmp/take.mp3.wav"},
      {"/tmp/../tmp/a.wav", "", "/tmp/a.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalWaveName(c.name, c.whenEmpty), c.expected) << c.name;
}

}  // namespace
}  // namespace sonarch
