// Writes the demo recording as a WAV file, for the integration tests.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/audio/demo_signal.h"

namespace {

void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make-demo-wav OUT.wav\n", stderr);
    return 2;
  }
  const std::vector<int16_t> samples = sonarch::MakeDemoSignal();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 1;
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fputs("RIFF", f);
  Put32(f, 36 + dataBytes);
  std::fputs("WAVEfmt ", f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, sonarch::kDemoSampleRate);
  Put32(f, sonarch::kDemoSampleRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fputs("data", f);
  Put32(f, dataBytes);
  for (int16_t s : samples) Put16(f, static_cast<uint16_t>(s));
  return std::fclose(f) == 0 ? 0 : 1;
}
