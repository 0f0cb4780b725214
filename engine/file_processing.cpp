#include "engine/file_processing.h"

#include <array>
#include <memory>

#include "engine/dsp/denormal_flush.h"
#include "engine/dsp/receive_chain.h"
#include "engine/dsp/transmit_chain.h"
#include "engine/engine_error.h"
#include "engine/pcm_samples.h"
#include "engine/wave_files.h"

namespace sonarch {

namespace {

// The buffers of one run, too large for the stack together with the chain.
struct RunBuffers {
  std::array<uint8_t, 2 * kNewSamples> capture{};
  std::array<float, kNewSamples> in{};
  std::array<float, kNewSamples> out{};
  std::array<int16_t, kNewSamples> pcm{};
  std::array<uint32_t, kBins> levels{};
};

template <class Chain, class Parameters>
void RunChain(WaveFiles& files, uint32_t rateHz, Parameters& params, FileRun& run) {
  auto chain = std::make_unique<Chain>(rateHz);
  auto buffers = std::make_unique<RunBuffers>();
  const ScopedDenormalFlush flushDenormals;
  for (;;) {
    // Past the end of the data the blocks are silence until the output has
    // caught up with the input, as in the window.
    if (files.endMarker() == kNoEndMarker) {
      if (files.ReadInputFrames(buffers->capture, kNewSamples, true).errorRecorded) return;
    } else {
      buffers->capture.fill(0);
    }
    FromPcm16(buffers->capture, buffers->in);
    chain->Process(buffers->in, params, buffers->out, buffers->levels);
    ToPcm16(buffers->out, buffers->pcm);
    const uint32_t before = files.outputWritten();
    const WaveFileNotice notice = files.AppendOutput(buffers->pcm, true, BlockWriter::kDsp, rateHz);
    if (notice.errorRecorded) return;
    run.blocks += files.outputWritten() != before;
    if (notice.outputDone) return;
  }
}

}  // namespace

FileRun ProcessWaveFile(const std::filesystem::path& input, const std::filesystem::path& output,
                        uint32_t rateHz, EngineParameters& params) {
  FileRun run;
  EngineError error;
  WaveFiles files(error);
  files.ResetDspFiles(input, output);
  if (!files.OpenInputWave(rateHz).errorRecorded) {
    run.format = files.inputFormat();
    run.frames = files.inputFrames();
    if (params.txMode) {
      RunChain<TransmitChain>(files, rateHz, static_cast<TransmitParameters&>(params), run);
    } else {
      RunChain<ReceiveChain>(files, rateHz, static_cast<ReceiveParameters&>(params), run);
    }
  }
  (void)files.CloseWaveFiles();  // a failure to close is recorded like any other
  if (error.IsSet()) {
    run.error = error.Get().text;
    run.outputFailed = error.Get().kind == ErrorKind::kOutputFile;
  }
  return run;
}

}  // namespace sonarch
