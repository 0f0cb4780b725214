#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/dsp/spectral_filter.h"
#include "engine/dsp/transforms.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The overlapped 2048-point block the receive and the transmit chain frame
// their own stages in: the kHistory samples kept from the previous block, then
// kNewSamples new ones. A block runs Analyse, the chain's edits of the spectrum
// in Re/Im, Synthesize, the chain's time-domain stages on Output, Limit, Emit.
// Without filtering the spectrum is only looked at and the block passes as it
// came, without delay.
//
// Everything is allocated with the object; nothing here allocates or locks.
class OverlappedBlock {
 public:
  // Silent history and the fixed response and EQ range for a stream at rateHz.
  void Reset(uint32_t rateHz);

  // Takes the new samples behind the history and puts the block's spectrum
  // in Re/Im: through the fixed response when `filtering`, otherwise only
  // analysed. Measures its bin levels into `levels`, and their peak.
  void Analyse(std::span<const float, kNewSamples> in, bool filtering,
               std::span<uint32_t, kBins> levels);
  // Back to the time domain in Output: the filtered spectrum synthesised, or
  // the block as it came in when it was only analysed.
  void Synthesize();
  // Multiplies Output by agcGain, then keeps it inside the 16-bit range.
  void Limit(float agcGain);
  // The samples of Output that follow the history.
  void Emit(std::span<float, kNewSamples> out) const;

  [[nodiscard]] float* Re() { return re_.data(); }
  [[nodiscard]] float* Im() { return im_.data(); }
  [[nodiscard]] const SpectralFilter& Filter() const { return filter_; }
  [[nodiscard]] uint32_t Rate() const { return rate_; }

  // The last block as it came in (history first), as it went out, and its
  // spectrum's peak bin level.
  [[nodiscard]] const std::array<float, kBlockSize>& Input() const { return input_; }
  [[nodiscard]] std::array<float, kBlockSize>& Output() { return im_; }
  [[nodiscard]] const std::array<float, kBlockSize>& Output() const { return im_; }
  [[nodiscard]] uint32_t Peak() const { return peak_; }

 private:
  uint32_t rate_ = 0;
  bool filtering_ = false;
  Transforms transforms_;
  SpectralFilter filter_{transforms_};
  alignas(64) std::array<float, kBlockSize> input_{};
  alignas(64) std::array<float, kBlockSize> re_{};
  alignas(64) std::array<float, kBlockSize> im_{};
  uint32_t peak_ = 0;
};

}  // namespace sonarch
