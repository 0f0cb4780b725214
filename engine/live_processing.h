#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_parameters.h"
#include "platform/audio/wave_device.h"

namespace sonarch {

// What a live run did.
struct LiveRun {
  std::string error;       // why the run ended early; empty when it ran its time or was stopped
  std::size_t blocks = 0;  // blocks processed and played
};

// Processes audio from the device `input` through the receive chain, or the
// transmit chain when params.txMode is set, to the device `output`, block by
// block as the engine does, at `rateHz`. Runs until `blocks` blocks have been
// played (0: no limit) or `stop` is set; a device that stops moving audio for
// two seconds ends the run with an error that names it.
LiveRun ProcessLive(WaveDevices& devices, std::string_view input, std::string_view output,
                    uint32_t rateHz, EngineParameters& params, std::size_t blocks,
                    const std::atomic<bool>& stop);

}  // namespace sonarch
