// Writes the demo recording as a WAV file, for the integration tests.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/wave_file_format.h"
#include "platform/audio/demo_signal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make-demo-wav OUT.wav\n", stderr);
    return 2;
  }
  const std::vector<int16_t> samples = sonarch::MakeDemoSignal();
  std::string error;
  if (!sonarch::WriteMonoWaveFile(argv[1], sonarch::kDemoSampleRate, samples, error)) {
    std::fprintf(stderr, "make-demo-wav: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
