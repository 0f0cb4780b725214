#include "engine/dsp/agc.h"

#include <algorithm>

#include "tones/analysis_frame.h"

namespace sonarch {

float Agc::AgcMeasure(bool on, const uint32_t* binLevel, uint32_t sampleRate) {
  if (!on) {
    agcCount_ = 0;
    return 1.0f;
  }
  if (agcCount_ == 0) agcSum_ = 0.0f;

  uint64_t total = 0;
  for (int k = 0; k < kBins; ++k) total += binLevel[k];
  const float mean = static_cast<float>(total) / 1024.0f;

  agcSum_ += mean;
  agcCount_ += 1;
  // Below 2048 Hz a second holds less than one block; keep at least one block
  // of history so the average never becomes 0 / 0.
  const auto q = static_cast<uint8_t>(std::max<uint32_t>(sampleRate / kBlockSize, 1));
  if (agcCount_ > 2 * q) {
    agcSum_ = agcSum_ / static_cast<float>(agcCount_);
    agcCount_ = q;
    agcSum_ = agcSum_ * static_cast<float>(q);
  }

  const float avg = agcSum_ / static_cast<float>(agcCount_);
  return mean > avg / 4.0f ? avg / mean : 1.0f;
}

void Agc::AgcApply(float agcGain, float* im) {
  for (int i = 0; i < kBlockSize; ++i) im[i] *= agcGain;
}

}  // namespace sonarch
