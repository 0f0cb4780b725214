#pragma once

#include <cstdio>

namespace sonarch {

// radio-batch --list-devices: the sound server's inputs and outputs, each
// with the name a live run takes and its description; where no server
// answers, the sound cards.
int ListDevices(std::FILE* out);

}  // namespace sonarch
