// The sound server's devices, on the private server of the test fixture:
// null sinks, "desk_speakers" (the default), "rig_out" and "rx_in".

#include "platform/audio/server_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/portaudio_devices.h"
#include "platform/audio/sound_cards.h"
#include "platform/audio/virtual_sound_card.h"

namespace sonarch {

void PrintTo(const ServerDevice& d, std::ostream* out) {
  *out << d.name << " \"" << d.description << "\""
       << (d.direction == WaveDirection::kCapture ? " in" : " out")
       << (d.monitor ? " monitor" : "");
}

namespace {

constexpr uint32_t kRate = 11025;
constexpr std::size_t kBufferFrames = kRate / 10;

TEST(ServerDevices, ListsSourcesThenSinksByTheServersNamesAndDescriptions) {
  const ServerDevices server("server test");
  const std::vector<ServerDevice> expected = {
      {"desk_speakers.monitor", "Monitor of Desk Speakers", WaveDirection::kCapture, true},
      {"rig_out.monitor", "Monitor of Rig Output", WaveDirection::kCapture, true},
      {"rx_in.monitor", "Monitor of Receiver Input", WaveDirection::kCapture, true},
      {"desk_speakers", "Desk Speakers", WaveDirection::kPlayback, false},
      {"rig_out", "Rig Output", WaveDirection::kPlayback, false},
      {"rx_in", "Receiver Input", WaveDirection::kPlayback, false},
  };
  EXPECT_EQ(server.List(), expected);
}

// A name the server does not have in that direction is refused: the server
// would otherwise play to, or record from, its default.
TEST(ServerDevices, RefusesANameItHasNotInThatDirection) {
  ServerDevices server("server test");
  const struct {
    const char* name;
    WaveDirection direction;
  } cases[] = {
      {"no_such_sink", WaveDirection::kPlayback},
      {"rig_out", WaveDirection::kCapture},
      {"rig_out.monitor", WaveDirection::kPlayback},
  };
  for (const auto& c : cases) {
    std::unique_ptr<WaveStream> stream;
    EXPECT_EQ(server.Open(c.name, c.direction, {kRate, 16}, {}, stream).code,
              WaveResult::kBadDevice)
        << c.name;
    EXPECT_EQ(stream, nullptr);
  }
}

// Buffers of one stream, recycled as the stream completes them, with what
// they held kept in order.
class Recording {
 public:
  explicit Recording(std::size_t count)
      : storage_(count, std::vector<uint8_t>(kBufferFrames * 2)), buffers_(count) {
    for (std::size_t i = 0; i < count; ++i) {
      buffers_[i].data = storage_[i];
      buffers_[i].length = storage_[i].size();
    }
  }
  std::deque<WaveBuffer>& Buffers() { return buffers_; }
  [[nodiscard]] std::vector<int16_t> Samples() const {
    std::vector<int16_t> samples;
    for (const std::vector<uint8_t>& bytes : storage_) {
      const std::size_t at = samples.size();
      samples.resize(at + bytes.size() / 2);
      std::memcpy(samples.data() + at, bytes.data(), bytes.size());
    }
    return samples;
  }

 private:
  std::vector<std::vector<uint8_t>> storage_;
  std::deque<WaveBuffer> buffers_;
};

double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
}

// The share of 50 ms windows, over the stretch where sound was heard, that
// hold the tone and little else, at the level most of them have (the
// server's channel mixing sets the level). A gap or a jump in the stream
// spoils the windows it falls in; the busy test machine's server may drop a
// cycle now and then, so a few are let pass.
double CleanToneShare(const std::vector<int16_t>& samples, double hz) {
  constexpr std::size_t kWindow = kRate / 20;
  const auto loud = [](int16_t s) { return std::abs(s) > 1000; };
  const auto first = std::ranges::find_if(samples, loud);
  const auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), loud).base();
  std::vector<double> amplitudes;
  std::vector<bool> pure;
  for (auto at = first; last - at >= static_cast<std::ptrdiff_t>(kWindow); at += kWindow) {
    double c = 0, s = 0, total = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
      const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
      c += at[i] * std::cos(phase);
      s += at[i] * std::sin(phase);
      total += static_cast<double>(at[i]) * at[i];
    }
    const double fitted = 2 * std::hypot(c, s) / kWindow;
    amplitudes.push_back(fitted);
    pure.push_back(fitted * fitted / 2 * kWindow > 0.9 * total);
  }
  if (amplitudes.empty()) return 0;
  std::vector<double> sorted = amplitudes;
  std::ranges::sort(sorted);
  const double level = sorted[sorted.size() / 2];
  std::size_t clean = 0;
  for (std::size_t i = 0; i < amplitudes.size(); ++i)
    clean += pure[i] && std::abs(amplitudes[i] - level) < 0.15 * level;
  return static_cast<double>(clean) / static_cast<double>(amplitudes.size());
}

// Two seconds of tone to the chosen sink; its monitor hears it, the default
// sink's monitor hears silence.
TEST(ServerDevices, PlaysToTheChosenSinkAndNoOther) {
  ServerDevices server("server test");
  constexpr double kToneHz = 700;
  Recording tone(20);
  std::size_t n = 0;
  for (WaveBuffer& buffer : tone.Buffers()) {
    auto* samples = reinterpret_cast<int16_t*>(buffer.data.data());
    for (std::size_t i = 0; i < kBufferFrames; ++i, ++n)
      samples[i] =
          static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * kToneHz * n / kRate));
  }
  Recording chosen(40), other(40);
  std::unique_ptr<WaveStream> playback, hearChosen, hearOther;
  ASSERT_TRUE(
      server.Open("rig_out.monitor", WaveDirection::kCapture, {kRate, 16}, {}, hearChosen).Ok());
  ASSERT_TRUE(
      server.Open("desk_speakers.monitor", WaveDirection::kCapture, {kRate, 16}, {}, hearOther)
          .Ok());
  for (WaveBuffer& buffer : chosen.Buffers()) ASSERT_TRUE(hearChosen->Add(buffer).Ok());
  for (WaveBuffer& buffer : other.Buffers()) ASSERT_TRUE(hearOther->Add(buffer).Ok());
  ASSERT_TRUE(hearChosen->Start().Ok());
  ASSERT_TRUE(hearOther->Start().Ok());

  WaveStatus opened = server.Open("rig_out", WaveDirection::kPlayback, {kRate, 16}, {}, playback);
  ASSERT_TRUE(opened.Ok()) << opened.text;
  for (WaveBuffer& buffer : tone.Buffers()) ASSERT_TRUE(playback->Add(buffer).Ok());

  // PipeWire now and then leaves a sink that nothing plays to idle, and its
  // monitor then delivers nothing: the default sink's monitor is heard for
  // as long as it delivers, and what it did not deliver stays silent.
  const auto filled = [](Recording& r) { return r.Buffers().back().done.load(); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!filled(chosen) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(filled(chosen)) << "the chosen sink's monitor did not deliver 4 s in 10 s";
  EXPECT_TRUE(std::ranges::all_of(tone.Buffers(), [](WaveBuffer& b) { return b.done.load(); }));
  ASSERT_TRUE(hearChosen->Reset().Ok());
  ASSERT_TRUE(hearOther->Reset().Ok());

  const std::vector<int16_t> heard = chosen.Samples();
  EXPECT_GT(Rms(heard), 2000) << "the chosen sink did not get the tone";
  EXPECT_GE(CleanToneShare(heard, kToneHz), 0.85) << "the tone came with gaps or jumps";
  EXPECT_LT(Rms(other.Samples()), 10) << "the default sink heard something";
}

// With a server, its devices are what the operator picks from; the cards
// are reached through it, and the virtual card stays last.
TEST(SoundCards, ListsTheServersDevicesThenTheVirtualCard) {
  ServerDevices server("server test");
  PortAudioDevices cards;
  VirtualSoundCard virtualCard(VirtualSoundCard::Pacing::kStepped);
  SoundCards devices(server, cards, virtualCard);
  std::vector<std::string> expected = server.DeviceNames();
  expected.emplace_back(VirtualSoundCard::kName);
  EXPECT_EQ(devices.DeviceNames(), expected);
  std::unique_ptr<WaveStream> stream;
  ASSERT_TRUE(devices.Open("rig_out", WaveDirection::kPlayback, {kRate, 16}, {}, stream).Ok());
  EXPECT_EQ(virtualCard.OpenStreamCount(), 0);
}

}  // namespace
}  // namespace sonarch
