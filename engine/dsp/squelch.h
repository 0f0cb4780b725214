#pragma once

#include <cstdint>

namespace sonarch {

// Squelch on the strongest bin of a block: it opens on the first block whose
// largest bin level m reaches squelchCut^3 * 2.5 and closes after q + 1
// consecutive quieter blocks (q = rate / 2048, about one second). The DSP and
// record modes each keep their own instance.
class Squelch {
 public:
  void Reset() {
    hold_ = 0;
    closed_ = false;
  }

  // Takes the block's largest bin level m; returns whether the squelch is now
  // closed. squelchCut is 1..10 (threshold 2.5 .. 2500).
  bool SquelchMeasure(uint8_t squelchCut, uint32_t m, uint32_t sampleRate);

  bool Closed() const { return closed_; }

 private:
  uint8_t hold_ = 0;  // consecutive quiet blocks, up to q
  bool closed_ = false;
};

}  // namespace sonarch
