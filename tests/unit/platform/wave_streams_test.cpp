/*
 * Tests the wave-stream layer. BufferQueue fills and drains caller-owned buffers in order. The
 * virtual sound card refuses bad names and formats and paces capture in real time. SoundCards
 * lists the real and virtual cards together. PortAudioDevices keeps sound-system chatter off
 * stderr and streams through ALSA's null device. The demo signal is deterministic. The Buffers
 * helper builds three WaveBuffers, each pointing into its own 64-byte array with a chosen length.
 * Tests queue these on a queue or stream and count completions through done handlers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/demo_signal.h"
#include "platform/audio/portaudio_devices.h"
#include "platform/audio/server_devices.h"
#include "platform/audio/sound_cards.h"
#include "platform/audio/virtual_sound_card.h"

namespace sonarch {
namespace {

// Each buffer's data points into this object's own storage, so a Buffers must not be copied or
// moved, and a length above 64 would run past its array.
struct Buffers {
  explicit Buffers(std::size_t length) {
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      buffers[i].data = storage[i];
      buffers[i].length = length;
    }
  }
  std::array<std::array<uint8_t, 64>, 3> storage{};
  std::array<WaveBuffer, 3> buffers;
};

TEST(BufferQueue, FillsAndDrainsInOrderAcrossBufferBoundaries) {
  Buffers b(4);
  BufferQueue queue;
  std::vector<WaveBuffer*> completed;
  queue.SetDoneHandler([&](WaveBuffer& buffer) { completed.push_back(&buffer); });
  for (WaveBuffer& buffer : b.buffers) ASSERT_TRUE(queue.Push(buffer));
  // Pushing a buffer that is already queued is refused.
  EXPECT_FALSE(queue.Push(b.buffers[0]));  // already queued

  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // With 4-byte buffers, 6 bytes fill buffer 0 with 1–4 and complete it, and put 5 and 6 into
  // buffer 1.
  EXPECT_EQ(queue.Fill(bytes, 6), 6u);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_TRUE(b.buffers[0].done);
  EXPECT_FALSE(b.buffers[0].queued);
  EXPECT_FALSE(b.buffers[1].done);
  // 7 and 8 finish buffer 1 and complete it; 9 and 10 go into buffer 2.
  EXPECT_EQ(queue.Fill(bytes + 6, 4), 4u);
  EXPECT_EQ(queue.Fill(bytes, 10), 2u);  // only the third buffer's 2 free bytes are left
  // Buffer 1 holds 5 through 8, taken from the end of the first Fill and the start of the second.
  EXPECT_EQ(b.storage[1][0], 5);
  EXPECT_EQ(b.storage[1][3], 8);
  EXPECT_EQ(completed.size(), 3u);
  EXPECT_TRUE(queue.Empty());
}

TEST(BufferQueue, ReturnAllCompletesEveryQueuedBuffer) {
  Buffers b(4);
  BufferQueue queue;
  for (WaveBuffer& buffer : b.buffers) ASSERT_TRUE(queue.Push(buffer));
  uint8_t out[2];
  // Draining 2 bytes leaves the first buffer only half used.
  EXPECT_EQ(queue.Drain(out, 2), 2u);
  // ReturnAll completes even the partly drained buffer and unqueues all three, so the later Drain
  // finds nothing.
  queue.ReturnAll();
  for (const WaveBuffer& buffer : b.buffers) {
    EXPECT_TRUE(buffer.done);
    EXPECT_FALSE(buffer.queued);
  }
  EXPECT_EQ(queue.Drain(out, 2), 0u);
}

TEST(VirtualSoundCard, RefusesWhatACardWould) {
  VirtualSoundCard card(VirtualSoundCard::Pacing::kStepped);
  std::unique_ptr<WaveStream> stream;
  // A foreign name gives kBadDevice, while an empty name reaches this card and fails only on
  // format.
  EXPECT_EQ(card.Open("Other card", WaveDirection::kCapture, {}, {}, stream).code,
            WaveResult::kBadDevice);
  EXPECT_EQ(card.Open("", WaveDirection::kCapture, {1000, 16}, {}, stream).code,
            WaveResult::kBadFormat);
  EXPECT_EQ(card.Open("", WaveDirection::kPlayback, {11024, 8}, {}, stream).code,
            WaveResult::kBadFormat);
  ASSERT_TRUE(card.Open(VirtualSoundCard::kName, WaveDirection::kCapture, {}, {}, stream).Ok());
  std::unique_ptr<WaveStream> second;
  // The empty name selects this card, which allows one open stream at a time.
  EXPECT_EQ(card.Open("", WaveDirection::kCapture, {}, {}, second).code, WaveResult::kAllocated);
  // Destroying the stream closes it on the card.
  stream.reset();
  EXPECT_EQ(card.OpenStreamCount(), 0);
}

TEST(VirtualSoundCard, RealTimeClockCompletesCaptureBuffers) {
  VirtualSoundCard card(VirtualSoundCard::Pacing::kRealTime);
  card.SetSource(std::make_unique<ToneSource>(700, 1000, 8000));
  std::atomic<int> completed{0};
  std::unique_ptr<WaveStream> stream;
  ASSERT_TRUE(
      card.Open(
              "", WaveDirection::kCapture, {8000, 16}, [&](WaveBuffer&) { ++completed; }, stream)
          .Ok());
  Buffers b(64);  // 32 samples: 4 ms at 8000 Hz
  for (WaveBuffer& buffer : b.buffers) ASSERT_TRUE(stream->Add(buffer).Ok());
  ASSERT_TRUE(stream->Start().Ok());
  // Polls for at most 200 × 5 ms, one second, for the three buffers to complete.
  for (int i = 0; i < 200 && completed < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(completed, 3);
}

// The unit tests reach no sound server (see their environment), as on a
// machine without one: the cards are listed, and an empty name is their default.
TEST(SoundCards, WithoutAServerListsTheCardsThenTheVirtualCard) {
  ServerDevices server("unit test");
  PortAudioDevices real;
  VirtualSoundCard virtualCard(VirtualSoundCard::Pacing::kStepped);
  SoundCards cards(server, real, virtualCard);
  EXPECT_TRUE(server.DeviceNames().empty());
  std::vector<std::string> expected = real.DeviceNames();
  expected.emplace_back(VirtualSoundCard::kName);
  EXPECT_EQ(cards.DeviceNames(), expected);
  std::unique_ptr<WaveStream> card;
  // The open succeeds while the virtual card's count stays zero, so the empty name went to a card
  // other than the virtual one.
  EXPECT_TRUE(cards.Open("", WaveDirection::kPlayback, {11024, 16}, {}, card).Ok());
  EXPECT_EQ(virtualCard.OpenStreamCount(), 0);
  std::unique_ptr<WaveStream> refused;
  // With no server reachable, the server refuses even the default name.
  EXPECT_EQ(server.Open("", WaveDirection::kPlayback, {}, {}, refused).code,
            WaveResult::kBadDevice);
  std::unique_ptr<WaveStream> stream;
  // Through SoundCards, the virtual card is reached by its listed name.
  ASSERT_TRUE(cards.Open("Virtual Sound Card", WaveDirection::kPlayback, {}, {}, stream).Ok());
  EXPECT_EQ(virtualCard.OpenStreamCount(), 1);
}

// With no JACK server running (the tests forbid starting one) JACK's client
// complains while PortAudio looks for it, and ALSA names every device of its
// configuration the machine lacks; none of it may reach the terminal.
TEST(PortAudioDevices, SoundSystemDiagnosticsGoToTheHandlerNotTheTerminal) {
  // Flushing first sends output already buffered to the real terminal before fd 2 is redirected.
  std::fflush(stderr);
  // The duplicate keeps the terminal's descriptor so stderr can be restored afterwards.
  const int terminal = dup(STDERR_FILENO);
  std::FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  // From here on, anything written to file descriptor 2, by any library, lands in the temporary
  // file.
  dup2(fileno(captured), STDERR_FILENO);
  std::mutex guard;
  std::vector<std::string> lines;
  {
    // The inner scope destroys the devices before stderr is restored, so output at shutdown is
    // captured as well.
    PortAudioDevices devices([&](std::string_view line) {
      const std::lock_guard lock(guard);
      lines.emplace_back(line);
    });
    (void)devices.DeviceNames();
  }
  // The flush pushes stdio's buffered stderr into the file before the descriptor is switched back.
  std::fflush(stderr);
  dup2(terminal, STDERR_FILENO);
  close(terminal);
  // The file position is at the end of what was written, so ftell gives its size.
  std::string written(static_cast<std::size_t>(std::ftell(captured)), '\0');
  std::rewind(captured);
  // The string is shrunk to the bytes fread actually read.
  written.resize(std::fread(written.data(), 1, written.size(), captured));
  std::fclose(captured);
  EXPECT_EQ(written, "");
  bool jack = false;
  // rfind with position 0 tests only whether the line starts with the prefix.
  for (const std::string& line : lines) jack = jack || line.rfind("JACK: ", 0) == 0;
  EXPECT_TRUE(jack) << "JACK said nothing; is PortAudio built without it?";
}

// ALSA's null device (the tests' ALSA configuration makes it the default)
// accepts capture and playback on any machine, so this drives the real
// PortAudio callbacks.
TEST(PortAudioDevices, StreamsBuffersThroughTheAlsaNullDevice) {
  PortAudioDevices devices;
  ASSERT_TRUE(devices.Available());
  ASSERT_FALSE(devices.DeviceNames().empty());
  std::atomic<int> captured{0}, played{0};
  std::unique_ptr<WaveStream> capture, playback;
  const WaveFormat format{11024, 16};
  ASSERT_TRUE(
      devices
          .Open(
              "", WaveDirection::kCapture, format, [&](WaveBuffer&) { ++captured; }, capture)
          .Ok());
  ASSERT_TRUE(
      devices
          .Open(
              "", WaveDirection::kPlayback, format, [&](WaveBuffer&) { ++played; }, playback)
          .Ok());
  Buffers in(64), out(64);
  for (WaveBuffer& buffer : in.buffers) ASSERT_TRUE(capture->Add(buffer).Ok());
  for (WaveBuffer& buffer : out.buffers) ASSERT_TRUE(playback->Add(buffer).Ok());
  ASSERT_TRUE(capture->Start().Ok());
  // Polls for at most 400 × 5 ms, two seconds, until both streams have completed three buffers.
  for (int i = 0; i < 400 && (captured < 3 || played < 3); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(captured, 3);
  EXPECT_EQ(played, 3);
  ASSERT_TRUE(capture->Reset().Ok());
  ASSERT_TRUE(playback->Reset().Ok());
}

// A card's own PCM is opened by its ALSA name, as the mixer's card names it.
TEST(PortAudioDevices, OpensAnAlsaPcmByName) {
  PortAudioDevices devices;
  std::unique_ptr<WaveStream> stream;
  EXPECT_TRUE(
      devices.Open("testcard:CARD=Radio,DEV=0", WaveDirection::kPlayback, {11024, 16}, {}, stream)
          .Ok());
  EXPECT_NE(stream, nullptr);
  std::unique_ptr<WaveStream> missing;
  // A card name that does not exist fails to open.
  EXPECT_FALSE(
      devices.Open("plughw:CARD=Missing,DEV=0", WaveDirection::kCapture, {}, {}, missing).Ok());
}

TEST(PortAudioDevices, UnknownDeviceIsRefused) {
  PortAudioDevices devices;
  std::unique_ptr<WaveStream> stream;
  EXPECT_EQ(devices.Open("No such card", WaveDirection::kCapture, {}, {}, stream).code,
            WaveResult::kBadDevice);
}

TEST(DemoSignal, IsAMinuteOfDeterministicAudioWithASilentStretch) {
  const auto demo = MakeDemoSignal();
  ASSERT_EQ(demo.size(), 60u * kDemoSampleRate);
  EXPECT_EQ(demo, MakeDemoSignal());
  const auto at = [&](double seconds) {
    // Converts seconds to an iterator by sample count, truncating; 40.5 s is 40.5 ×
    // kDemoSampleRate samples in.
    return demo.begin() + static_cast<long>(seconds * kDemoSampleRate);
  };
  EXPECT_TRUE(std::all_of(at(40.5), at(49.5), [](int16_t s) { return s == 0; }));
  const auto peak = *std::max_element(demo.begin(), demo.end());
  EXPECT_GT(peak, 8000);
}

}  // namespace
}  // namespace sonarch
