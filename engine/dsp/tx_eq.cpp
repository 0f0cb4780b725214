/*
 * Only bins below kBins are edited. The band edges come from FrequencyToBin at 300 Hz and 3000 Hz
 * for the stream's rate.
 */
#include "engine/dsp/tx_eq.h"

#include <algorithm>

#include "tones/analysis_frame.h"

namespace sonarch {

void TxEqSpectrum(const TransmitParameters& params, uint32_t sampleRate, float* re, float* im) {
  if (!params.txEqOn) return;
  const int lo = FrequencyToBin(300.0f, sampleRate);
  const int hi = FrequencyToBin(3000.0f, sampleRate);
  std::fill(re, re + lo, 0.0f);
  std::fill(im, im + lo, 0.0f);
  std::fill(re + hi, re + kBins, 0.0f);
  std::fill(im + hi, im + kBins, 0.0f);

  const float bandWidth = static_cast<float>(hi - lo) / 7.0f;
  for (int k = lo; k < hi; ++k) {
    // The min keeps the last bins in band 6 if float rounding would put them in a band 7.
    const int band = std::min(static_cast<int>(static_cast<float>(k - lo) / bandWidth), 6);
    const float g = params.txEqGain[band];
    // A gain of 3 gives 27 / 8 = 3.375, and a gain of 1 gives 0.125.
    const float factor = g * g * g / 8.0f;
    re[k] *= factor;
    im[k] *= factor;
  }
}

}  // namespace sonarch
