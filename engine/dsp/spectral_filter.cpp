/*
 * The fixed response is built from the prototype on each Reset and applied per block with its
 * parts exchanged. The receive bin edits follow, and a second forward transform returns the block
 * to time.
 */
#include "engine/dsp/spectral_filter.h"

#include <algorithm>

#include "engine/dsp/fixed_prototype.h"

namespace sonarch {
namespace {

// Linear receive EQ gains of the seven bands, lowest first.
constexpr std::array<float, 7> kRxEqGain{1, 3, 6, 9, 12, 15, 18};
constexpr float kRxEqBandWidth = 146.2857f;  // kBins / 7

// Clamping to 0..kBins keeps every clear and EQ loop inside the analysed half.
int LimitBin(int bin) {
  return std::clamp(bin, 0, kBins);
}

// Sets bins lo..hi-1 of both parts to zero; an empty or inverted range clears
// nothing.
void ClearBins(float* re, float* im, int lo, int hi) {
  lo = LimitBin(lo);
  hi = LimitBin(hi);
  if (lo >= hi) return;
  std::fill(re + lo, re + hi, 0.0f);
  std::fill(im + lo, im + hi, 0.0f);
}

}  // namespace

void SpectralFilter::Reset(uint32_t sampleRate) {
  BuildFixedResponse();
  ResetEqRange(sampleRate);
}

void SpectralFilter::BuildFixedResponse() {
  hre_.fill(0.0f);
  him_.fill(0.0f);
  // Only the first kHistory taps are nonzero; the rest of the block stays zero before the
  // transform.
  for (int m = 0; m < kHistory; ++m) hre_[m] = kFixedPrototype[m] * (1.0f / kBlockSize);
  transforms_.TransformForward(hre_.data(), him_.data(), kBlockSize);
}

void SpectralFilter::ResetEqRange(uint32_t sampleRate) {
  eqFirstBin_ = 0;
  // ApplyReceiveFilters clears from this bin upward whenever the EQ is on.
  eqEndBin_ = FrequencyToBin(3000.0f, sampleRate) - 1;
}

void SpectralFilter::ApplyFixedResponse(float* re, float* im) const {
  for (int k = 0; k < kBins; ++k) {
    const float pRe = re[k] * hre_[k] - im[k] * him_[k];
    const float pIm = re[k] * him_[k] + im[k] * hre_[k];
    // Re P goes into im and Im P into re, the exchanged form that Synthesize expects.
    re[k] = pIm;
    im[k] = pRe;
  }
}

void SpectralFilter::ApplyReceiveFilters(const ReceiveParameters& params, float* re,
                                         float* im) const {
  if (params.rejectBandOn) ClearBins(re, im, params.rejectBandLo, params.rejectBandHi);
  if (params.rejectAboveOn) ClearBins(re, im, params.rejectAboveBin, kBins);
  if (params.rejectBelowOn) ClearBins(re, im, 0, params.rejectBelowBin);
  if (params.bandPass1On) {
    ClearBins(re, im, 0, params.bandPass1Lo);
    ClearBins(re, im, params.bandPass1Hi, kBins);
  }
  if (params.bandPass2On) {
    ClearBins(re, im, 0, params.bandPass2Lo);
    ClearBins(re, im, params.bandPass2Hi, kBins);
  }
  if (params.rxEqOn) {
    // Gain rises linearly across each band from the band's table value.
    const int end = LimitBin(eqEndBin_);
    for (int k = LimitBin(eqFirstBin_); k < end; ++k) {
      // For example, bin 300 gives 300 / 146.2857 = 2.05, so band 2, and 300 % 146 = 8, so g = 6 +
      // 8 / 146.2857 ≈ 6.05.
      const int band = std::min(static_cast<int>(static_cast<float>(k) / kRxEqBandWidth), 6);
      const float g = kRxEqGain[band] + static_cast<float>(k % 146) / kRxEqBandWidth;
      re[k] *= g;
      im[k] *= g;
    }
    ClearBins(re, im, eqEndBin_, kBins);
  }
}

void SpectralFilter::Synthesize(float* re, float* im) {
  // ApplyFixedResponse leaves these bins unchanged, so they are cleared here before the transform.
  std::fill(re + kBins, re + kBlockSize, 0.0f);
  std::fill(im + kBins, im + kBlockSize, 0.0f);
  transforms_.TransformForward(re, im, kBlockSize);
}

}  // namespace sonarch
