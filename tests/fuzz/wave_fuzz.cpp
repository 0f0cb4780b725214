// WAVE files from anywhere: read whole (from a file or from memory) and
// streamed block by block through the receive chain as the DSP window's
// file mode does. Whatever the bytes, no reader may crash or take more
// samples than the file holds, the two whole-file readers must agree, and a
// run that succeeds must leave an output that reads back.

#include <cstdint>
#include <span>

#include "engine/engine_parameters.h"
#include "engine/file_processing.h"
#include "engine/wave_file_format.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const auto input = fuzz::InputFile("in.wav", data, size);
  const WaveFileData fromMemory = ReadWaveData(std::span(data, size));
  const WaveFileData fromFile = ReadWaveFile(input);
  fuzz::Require(fromMemory.error == fromFile.error && fromMemory.samples == fromFile.samples);
  fuzz::Require(fromMemory.samples.size() <= size);

  EngineParameters params;
  const auto output = fuzz::FreshPath("out.wav");
  const FileRun run = ProcessWaveFile(input, output, 11025, params);
  if (!run.error.empty()) return 0;
  fuzz::Require(run.frames <= size);
  fuzz::Require(ReadWaveFile(output).error.empty());
  return 0;
}
