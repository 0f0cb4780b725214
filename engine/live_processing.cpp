#include "engine/live_processing.h"

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/dsp/denormal_flush.h"
#include "engine/dsp/receive_chain.h"
#include "engine/dsp/transmit_chain.h"
#include "engine/pcm_samples.h"

namespace sonarch {

namespace {

// Blocks in flight each way: one being processed while the devices fill and
// play the others.
constexpr std::size_t kBuffers = 3;
constexpr std::size_t kBlockBytes = 2 * kNewSamples;
// A device that moves no audio for this long is taken as gone.
constexpr std::chrono::seconds kSilenceLimit{2};
// How often the run looks at its buffers and at `stop`; a block lasts far longer.
constexpr std::chrono::milliseconds kPoll{5};

struct LiveBuffers {
  LiveBuffers() {
    for (std::size_t i = 0; i < kBuffers; ++i) {
      captured[i].data = captureBytes[i];
      captured[i].length = kBlockBytes;
      played[i].data = playbackBytes[i];
      played[i].length = kBlockBytes;
    }
  }
  std::array<std::array<uint8_t, kBlockBytes>, kBuffers> captureBytes{};
  std::array<std::array<uint8_t, kBlockBytes>, kBuffers> playbackBytes{};
  std::array<WaveBuffer, kBuffers> captured;
  std::array<WaveBuffer, kBuffers> played;
  std::array<float, kNewSamples> in{};
  std::array<float, kNewSamples> out{};
  std::array<uint32_t, kBins> levels{};  // measured by the chain, shown nowhere
};

// Waits until `ready` holds; false when `stop` was set or the limit passed first.
template <class Ready>
bool AwaitBuffer(Ready ready, const std::atomic<bool>& stop) {
  const auto limit = std::chrono::steady_clock::now() + kSilenceLimit;
  while (!ready()) {
    if (stop || std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::string Named(std::string_view what, std::string_view device) {
  return std::string(what) + " \"" + std::string(device) + "\"";
}

template <class Chain, class Parameters>
LiveRun Run(WaveStream& capture, WaveStream& playback, std::string_view input,
            std::string_view output, uint32_t rateHz, Parameters& params, std::size_t blocks,
            const std::atomic<bool>& stop) {
  LiveRun run;
  auto chain = std::make_unique<Chain>(rateHz);
  auto buffers = std::make_unique<LiveBuffers>();
  for (WaveBuffer& buffer : buffers->captured) (void)capture.Add(buffer);
  if (const WaveStatus started = capture.Start(); !started.Ok()) {
    run.error = Named("cannot start the input", input) + ": " + started.text;
    return run;
  }
  const ScopedDenormalFlush flushDenormals;
  for (std::size_t next = 0; !stop && (blocks == 0 || run.blocks < blocks);
       next = (next + 1) % kBuffers) {
    WaveBuffer& captured = buffers->captured[next];
    WaveBuffer& played = buffers->played[next];
    if (!AwaitBuffer([&] { return captured.done.load(); }, stop)) {
      if (!stop) run.error = Named("the input", input) + " delivers no audio";
      break;
    }
    FromPcm16(captured.data, buffers->in);
    (void)capture.Add(captured);
    chain->Process(buffers->in, params, buffers->out, buffers->levels);
    if (!AwaitBuffer([&] { return !played.queued.load(); }, stop)) {
      if (!stop) run.error = Named("the output", output) + " plays nothing";
      break;
    }
    ToPcm16(buffers->out, played.data);
    // A block of silence ahead of the first processed one: blocks arrive
    // exactly as fast as they play, so without a block in hand every late
    // wake-up of this thread would leave a gap in the sound.
    if (run.blocks == 0) (void)playback.Add(buffers->played[kBuffers - 1]);
    if (const WaveStatus added = playback.Add(played); !added.Ok()) {
      run.error = Named("the output", output) + ": " + added.text;
      break;
    }
    ++run.blocks;
  }
  (void)capture.Reset();
  // What was processed is heard to its end before the output closes.
  for (WaveBuffer& buffer : buffers->played) {
    if (!AwaitBuffer([&] { return !buffer.queued.load(); }, stop)) break;
  }
  (void)playback.Reset();
  return run;
}

}  // namespace

LiveRun ProcessLive(WaveDevices& devices, std::string_view input, std::string_view output,
                    uint32_t rateHz, EngineParameters& params, std::size_t blocks,
                    const std::atomic<bool>& stop) {
  const WaveFormat format{rateHz, 16};
  std::unique_ptr<WaveStream> capture, playback;
  if (const WaveStatus s = devices.Open(input, WaveDirection::kCapture, format, {}, capture);
      !s.Ok())
    return {Named("cannot open the input", input) + ": " + s.text};
  if (const WaveStatus s = devices.Open(output, WaveDirection::kPlayback, format, {}, playback);
      !s.Ok())
    return {Named("cannot open the output", output) + ": " + s.text};
  if (params.txMode) {
    return Run<TransmitChain>(*capture, *playback, input, output, rateHz,
                              static_cast<TransmitParameters&>(params), blocks, stop);
  }
  return Run<ReceiveChain>(*capture, *playback, input, output, rateHz,
                           static_cast<ReceiveParameters&>(params), blocks, stop);
}

}  // namespace sonarch
