/*
 * Tests ClipPlayback, which plays in-memory DTMF wave clips and wave files through the engine
 * harness's virtual card. Tests step the card by frames and collect the samples played. The
 * fixture gives each test its own temporary folder, named from the random seed and the test name,
 * and removes it in the destructor after closing any file. The tests check that a new clip cuts
 * the one playing and that a file reports its end only after a tail of silence. They also check
 * that one file is open at a time, that a clip replacing a file ends it, and that bad input fails
 * and leaves the card free.
 */
#include "station/clip_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_harness.h"
#include "tones/dtmf_clips.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

class ClipPlaybackTest : public ::testing::Test {
 protected:
  ClipPlaybackTest() {
    folder_ =
        fs::temp_directory_path() /
        ("clip playback " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  ~ClipPlaybackTest() override {
    playback_.CloseFile();
    fs::remove_all(folder_);
  }

  // A file of `samples` 16-bit samples of value `level`, at 11025 Hz.
  fs::path File(const std::string& name, std::size_t samples, int16_t level) {
    const fs::path path = folder_ / name;
    std::string error;
    EXPECT_TRUE(WriteMonoWaveFile(path, 11025, std::vector<int16_t>(samples, level), error));
    return path;
  }
  // Advances the virtual card by the given frames and returns the playback samples it took.
  std::vector<int16_t> Play(std::size_t frames) {
    h_.card.Step(frames);
    return h_.card.TakePlayback();
  }

  fs::path folder_;
  test_support::EngineHarness h_;
  ClipPlayback playback_{h_.engine};
};

std::size_t Count(const std::vector<int16_t>& samples, int16_t value) {
  return static_cast<std::size_t>(std::ranges::count(samples, value));
}

TEST_F(ClipPlaybackTest, KeypadClipPlaysWholeAndASecondPressCutsTheFirst) {
  ASSERT_TRUE(playback_.PlayData(FindDtmfClip("DTMF5_WAV")));
  std::vector<int16_t> played = Play(4000);
  // 410 silent samples, then the tone (8-bit samples on the 16-bit scale), then silence.
  ASSERT_GE(played.size(), 4000u);
  EXPECT_TRUE(std::all_of(played.begin(), played.begin() + 410, [](int16_t s) { return s == 0; }));
  EXPECT_NE(played[411], 0);
  EXPECT_TRUE(std::all_of(played.begin() + 2615, played.end(), [](int16_t s) { return s == 0; }));
  EXPECT_FALSE(playback_.Playing());

  // 0.1 s into one clip another starts: the first is cut at once.
  ASSERT_TRUE(playback_.PlayData(FindDtmfClip("DTMF1_WAV")));
  // 1100 frames at 11025 Hz is about 0.1 s.
  played = Play(1100);
  ASSERT_TRUE(playback_.PlayData(FindDtmfClip("DTMF#_WAV")));
  std::vector<int16_t> second = Play(4000);
  const std::span<const uint8_t> expected = FindDtmfClip("DTMF#_WAV").subspan(kDtmfClipHeaderBytes);
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(second[i], (expected[i] - 128) * 256) << i;
  playback_.Stop();
  EXPECT_EQ(h_.card.OpenStreamCount(), 0);
}

TEST_F(ClipPlaybackTest, FilePlaysToItsEndOnceAndTellsSo) {
  const fs::path file = File("my clip with spaces.wav", 3000, 1000);
  ASSERT_TRUE(playback_.OpenFile(file));
  std::atomic<int> ended = 0;
  ASSERT_TRUE(playback_.PlayFile([&ended] { ++ended; }));
  std::vector<int16_t> played = Play(4000);
  // The whole clip has left the card, but its end waits for the tail of silence.
  EXPECT_EQ(Count(played, 1000), 3000u);
  EXPECT_EQ(ended, 0);
  // kFileTail in milliseconds converted to samples at 11025 Hz.
  const std::size_t tail = 11025 * ClipPlayback::kFileTail.count() / 1000;
  const std::vector<int16_t> rest = Play(3000);
  played.insert(played.end(), rest.begin(), rest.end());
  EXPECT_EQ(Count(played, 1000), 3000u);
  EXPECT_TRUE(std::all_of(played.begin() + 3000, played.begin() + 3000 + tail,
                          [](int16_t s) { return s == 0; }));
  EXPECT_EQ(ended, 1);
  // Reaching the end does not close the file.
  EXPECT_TRUE(playback_.FileOpen());

  // Played again from its start; a stop does not report an end.
  ASSERT_TRUE(playback_.PlayFile([&ended] { ++ended; }));
  EXPECT_EQ(Count(Play(1000), 1000), 1000u);
  playback_.StopFile();
  // After StopFile no more of the file is played, and the end count stays 1.
  EXPECT_EQ(Count(Play(3000), 1000), 0u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(h_.card.OpenStreamCount(), 0);  // the sound card is free again
}

TEST_F(ClipPlaybackTest, OneFileAtATime) {
  const fs::path first = File("first.wav", 100, 1);
  const fs::path second = File("second.wav", 100, 2);
  ASSERT_TRUE(playback_.OpenFile(first));
  // A second file is refused while one is open.
  EXPECT_FALSE(playback_.OpenFile(second));
  playback_.CloseFile();
  EXPECT_TRUE(playback_.OpenFile(second));
}

TEST_F(ClipPlaybackTest, AClipReplacingTheFileEndsIt) {
  ASSERT_TRUE(playback_.OpenFile(File("long.wav", 20000, 7)));
  std::atomic<int> ended = 0;
  ASSERT_TRUE(playback_.PlayFile([&ended] { ++ended; }));
  (void)Play(500);
  ASSERT_TRUE(playback_.PlayData(FindDtmfClip("DTMF0_WAV")));
  // Replacing the file with a clip reports the file's end once, at once.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Count(Play(3000), 7), 0u);
}

TEST_F(ClipPlaybackTest, BadInputFailsAndPlaysNothing) {
  const fs::path garbage = folder_ / "garbage.wav";
  std::ofstream(garbage) << "this is no wave file at all, only text";
  EXPECT_FALSE(playback_.OpenFile(garbage));
  EXPECT_FALSE(playback_.OpenFile(folder_ / "missing.wav"));
  EXPECT_FALSE(playback_.FileOpen());
  EXPECT_FALSE(playback_.PlayFile([] {}));

  std::vector<uint8_t> cut(FindDtmfClip("DTMF1_WAV").begin(),
                           FindDtmfClip("DTMF1_WAV").begin() + 20);
  // Twenty bytes of a clip are too few to play, and an empty span is refused too.
  EXPECT_FALSE(playback_.PlayData(cut));
  EXPECT_FALSE(playback_.PlayData({}));

  // A file the card refuses: 96 kHz is beyond the virtual card.
  const fs::path fast = folder_ / "fast.wav";
  std::string error;
  ASSERT_TRUE(WriteMonoWaveFile(fast, 96000, std::vector<int16_t>(100, 5), error));
  // The file itself opens; only playing it fails, and the card's open-stream count shows the
  // stream was released.
  ASSERT_TRUE(playback_.OpenFile(fast));
  EXPECT_FALSE(playback_.PlayFile([] {}));
  EXPECT_FALSE(playback_.Playing());
  EXPECT_EQ(h_.card.OpenStreamCount(), 0);
}

}  // namespace
}  // namespace sonarch
