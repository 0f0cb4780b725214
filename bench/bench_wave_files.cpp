#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/block_geometry.h"
#include "engine/wave_files.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kInputBlocks = 200;

// A mono 16-bit file of kInputBlocks blocks of a ramp.
void WriteInput(const fs::path& path) {
  const uint32_t dataBytes = kInputBlocks * kNewSamples * 2;
  std::vector<uint8_t> bytes = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                                'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                1,   0,   0x10, 0x2B, 0,   0,   0x20, 0x56, 0,   0,   2,
                                0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
  for (int i = 0; i < 4; ++i) {
    bytes[4 + i] = static_cast<uint8_t>((dataBytes + 36) >> (8 * i));
    bytes[40 + i] = static_cast<uint8_t>(dataBytes >> (8 * i));
  }
  for (uint32_t i = 0; i < dataBytes / 2; ++i) {
    bytes.push_back(static_cast<uint8_t>(i));
    bytes.push_back(static_cast<uint8_t>(i >> 8));
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// One processing block of file input to file output: the DSP mode's per-block file work.
void BM_ReadAndAppendBlock(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "bench_wave_XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  WriteInput(dir / "in.wav");

  EngineError error;
  WaveFiles files(error);
  std::vector<uint8_t> capture(std::size_t{2} * kNewSamples);
  std::vector<int16_t> block(kNewSamples);
  auto restart = [&] {
    (void)files.CloseWaveFiles();
    files.ResetDspFiles(dir / "in.wav", dir / "out.wav");
    if (files.OpenInputWave(11024).errorRecorded) state.SkipWithError("input refused");
  };
  restart();
  for (auto _ : state) {
    const WaveFileNotice read = files.ReadInputFrames(capture, kNewSamples, true);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<int16_t>(capture[2 * i] | (capture[2 * i + 1] << 8));
    const WaveFileNotice written = files.AppendOutput(block, true, BlockWriter::kDsp, 11024);
    benchmark::DoNotOptimize(written);
    if (read.inputEnded || written.outputDone) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kNewSamples);
  (void)files.CloseWaveFiles();
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadAndAppendBlock);

}  // namespace
}  // namespace sonarch
