#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/engine_parameters.h"
#include "engine/wave_file_format.h"

namespace sonarch {

// What a file run did.
struct FileRun {
  std::string error;          // the engine's message for the first failure; empty on success
  bool outputFailed = false;  // the failure was the output's, not the input's
  WaveFileFormat format;
  uint32_t frames = 0;     // in the input
  std::size_t blocks = 0;  // processed blocks that reached the output
};

// Processes a wave file through the receive chain, or the transmit chain
// when params.txMode is set, into `output`, block by block as the DSP
// window's file mode does: the same reading (first channel, any width), the
// same blocks, the same output file at `rateHz`, which is also the rate the
// chain's frequencies are reckoned at. No sound card is involved, and the
// run is as fast as the chain.
FileRun ProcessWaveFile(const std::filesystem::path& input, const std::filesystem::path& output,
                        uint32_t rateHz, EngineParameters& params);

}  // namespace sonarch
