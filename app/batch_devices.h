#pragma once

#include <cstdio>

#include "app/batch_switches.h"

namespace sonarch {

// radio-batch --list-devices: the sound server's inputs and outputs, each
// with the name a live run takes and its description; where no server
// answers, the sound cards.
int ListDevices(std::FILE* out);

// radio-batch --live: the receive chain (or the transmit chain) from a live
// input to a live output, until the time given ends or Ctrl+C.
int RunLive(const BatchSwitches& switches);

}  // namespace sonarch
