#pragma once

#include <cstdint>

namespace sonarch {

// Automatic gain control shared by the receive and transmit directions: it
// measures the mean bin level of each block against a running average of
// recent blocks and yields the gain that brings loud blocks back to that
// average. Switching direction with both AGCs on continues the same average.
//
//   mean_n  = sum(binLevel) / 1024
//   sum_n   = sum_{n-1} + mean_n,  count_n = count_{n-1} + 1
//   past 2q blocks (q = rate / 2048) the sum shrinks to q blocks of its average
//   gain_n  = avg / mean_n when mean_n > avg / 4, else 1
class Agc {
 public:
  void Reset() {
    agcSum_ = 0.0f;
    agcCount_ = 0;
  }

  // Measures one block's levels (bins 0..1023, taken before any filter) and
  // returns agcGain. With the AGC off the average restarts and the gain is 1.
  float AgcMeasure(bool on, const uint32_t* binLevel, uint32_t sampleRate);

  // Multiplies im[0..2047] by agcGain; a gain of 1 leaves the block unchanged.
  static void AgcApply(float agcGain, float* im);

  float AgcSum() const { return agcSum_; }
  uint8_t AgcCount() const { return agcCount_; }

 private:
  float agcSum_ = 0.0f;
  uint8_t agcCount_ = 0;
};

}  // namespace sonarch
