#pragma once

#include <array>
#include <cstdint>

#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/transforms.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The receive and transmit filtered path: a block is transformed forward,
// multiplied by the fixed response, edited bin by bin, and synthesised back.
// With no bin edited the output is 0.495 x the input delayed by 144 samples;
// samples kHistory..kBlockSize-1 of the result are valid (overlap-save).
//
// Between ApplyFixedResponse and Synthesize the spectrum is held with its
// parts exchanged (re[k] = Im, im[k] = Re): the second forward transform of
// that form yields the real part of the one-sided inverse transform in `im`.
// Level measurements (|re| + |im|) do not see the exchange.
class SpectralFilter {
 public:
  explicit SpectralFilter(Transforms& transforms) : transforms_(transforms) {}

  // Rebuilds the fixed response and the EQ range; called when capture starts
  // or resumes.
  void Reset(uint32_t sampleRate);

  // hre + i*him = forward transform of the prototype scaled by 1/kBlockSize.
  void BuildFixedResponse();

  // First bin 0, end bin FrequencyToBin(3000) - 1.
  void ResetEqRange(uint32_t sampleRate);

  // For k < kBins: P = (re[k] + i*im[k]) * H[k], stored as re[k] = Im P,
  // im[k] = Re P. Bins from kBins up are left as they are.
  void ApplyFixedResponse(float* re, float* im) const;

  // The receive bin operations in their order: reject band, reject above,
  // reject below, pass band 1, pass band 2, EQ. Each runs only when its switch
  // is on; bin limits above kBins count as kBins.
  void ApplyReceiveFilters(const ReceiveParameters& params, float* re, float* im) const;

  // Clears bins kBins..kBlockSize-1 and transforms forward again; the time
  // domain block is left in `im`.
  void Synthesize(float* re, float* im);

  const std::array<float, kBlockSize>& Hre() const { return hre_; }
  const std::array<float, kBlockSize>& Him() const { return him_; }
  int EqFirstBin() const { return eqFirstBin_; }
  int EqEndBin() const { return eqEndBin_; }

 private:
  Transforms& transforms_;
  std::array<float, kBlockSize> hre_{};
  std::array<float, kBlockSize> him_{};
  int eqFirstBin_ = 0;
  int eqEndBin_ = 0;
};

}  // namespace sonarch
