/*
 * Applies the gate, compressor and limiter in that order to one synthesised block. Each acts as a
 * gain ramp on the same samples, so their gains multiply.
 */
#include "engine/dsp/tx_dynamics.h"

#include <cmath>

#include "tones/analysis_frame.h"

namespace sonarch {
namespace {

float Peak(const float* x, int count) {
  float peak = 0.0f;
  for (int i = 0; i < count; ++i) peak = std::fmax(peak, std::fabs(x[i]));
  return peak;
}

void Ramp(float* im, float g0, float g1) {
  const float step = (g1 - g0) / static_cast<float>(kBlockSize);
  for (int i = 0; i < kBlockSize; ++i) im[i] *= g0 + static_cast<float>(i) * step;
}

float Cube(uint8_t cut) {
  const auto c = static_cast<float>(cut);
  return c * c * c;
}

}  // namespace

void TxDynamics::Process(TransmitParameters& params, float* im) {
  float p0 = txRefPeak_;
  float p1 = 0.0f;
  if (params.txDynamicsReset) {
    // On a reset request the stored peak is discarded, and the first kBins samples stand in for
    // the previous block.
    p0 = Peak(im, kBins);
    p1 = Peak(im + kBins, kBlockSize - kBins);
    params.txDynamicsReset = 0;
  } else {
    p1 = Peak(im, kBlockSize);
  }
  // The peak is stored before any stage scales the block, so the next block's p0 is an unprocessed
  // peak.
  txRefPeak_ = p1;

  if (params.noiseGateOn) {
    const float t = Cube(params.noiseGateCut) * 4.0f;
    const float g0 = p0 >= t ? 1.0f : 0.0f;
    const float g1 = p1 >= t ? 1.0f : 0.0f;
    if (g0 != 1.0f || g1 != 1.0f) Ramp(im, g0, g1);
  }
  if (params.compressorOn) {
    // The part of the peak above t is divided by r.
    const float t = Cube(params.compressorCut) * 4.0f;
    // For example, compressorRatio 5 gives r = 3. With cut 5, t = 500, and a peak of 800 becomes
    // 300 / 3 + 500 = 600, a gain of 0.75.
    const float r = (static_cast<float>(params.compressorRatio) - 1.0f) / 2.0f + 1.0f;
    if (p0 > t || p1 > t) {
      const float g0 = p0 > t ? ((p0 - t) / r + t) / p0 : 1.0f;
      const float g1 = p1 > t ? ((p1 - t) / r + t) / p1 : 1.0f;
      Ramp(im, g0, g1);
    }
  }
  if (params.limiterOn) {
    const float t = Cube(params.limiterCut) * 4.0f * 2.5f;
    if (p0 > t || p1 > t) {
      const float g0 = p0 > t ? t / p0 : 1.0f;
      const float g1 = p1 > t ? t / p1 : 1.0f;
      Ramp(im, g0, g1);
    }
  }
}

}  // namespace sonarch
