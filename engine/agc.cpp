#include "engine/agc.h"

#include <algorithm>

#include "engine/block_geometry.h"

namespace sonarch {

float Agc::AgcMeasure(const EngineParameters& params, const uint32_t* binLevel,
                      uint32_t sampleRate) {
  const bool active = params.txMode ? params.txAgcOn != 0 : params.rxAgcOn != 0;
  if (!active) {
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
