#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/dsp/adaptive_filters.h"
#include "engine/dsp/agc.h"
#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/spectral_filter.h"
#include "engine/dsp/squelch.h"
#include "engine/dsp/transforms.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The receive chain: overlapped 2048-point blocks through the fixed response
// and the bin filters, then noise reduction or auto-peak, auto-notch, AGC, the
// block limiter and the squelch. Each call takes kNewSamples new samples and
// gives back as many processed ones; the chain keeps the kHistory samples
// the next block overlaps with.
//
// Everything is allocated with the object; Process allocates nothing and
// takes no lock, so the audio thread and a file run share it alike.
class ReceiveChain {
 public:
  explicit ReceiveChain(uint32_t rateHz) { Reset(rateHz); }

  // Starts afresh for a stream at rateHz: silent history, the fixed response
  // and EQ range for that rate, the AGC average, the squelch and both
  // adaptive predictors.
  void Reset(uint32_t rateHz);
  // One block. `params` is read as it stands (the operator may change it
  // between blocks); the stage that takes a reset request clears it.
  void Process(std::span<const float, kNewSamples> in, ReceiveParameters& params,
               std::span<float, kNewSamples> out);

  // The last block as it came in (history first), as it went out (before
  // the squelch mutes it), and its spectrum's bin levels and their peak.
  [[nodiscard]] const std::array<float, kBlockSize>& Input() const { return input_; }
  [[nodiscard]] const std::array<float, kBlockSize>& Output() const { return im_; }
  [[nodiscard]] const std::array<uint32_t, kBins>& Levels() const { return levels_; }
  [[nodiscard]] uint32_t Peak() const { return peak_; }
  [[nodiscard]] bool SquelchClosed() const { return squelch_.Closed(); }
  // The AGC carries its average over when the station changes direction.
  [[nodiscard]] Agc& AutomaticGain() { return agc_; }

 private:
  uint32_t rate_ = 0;
  Transforms transforms_;
  SpectralFilter filter_{transforms_};
  AdaptiveFilters adaptive_;
  Agc agc_;
  Squelch squelch_;
  alignas(64) std::array<float, kBlockSize> input_{};
  alignas(64) std::array<float, kBlockSize> re_{};
  alignas(64) std::array<float, kBlockSize> im_{};
  std::array<uint32_t, kBins> levels_{};
  uint32_t peak_ = 0;
};

}  // namespace sonarch
