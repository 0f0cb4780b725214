#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/dsp/agc.h"
#include "engine/dsp/chain_parameters.h"
#include "engine/dsp/spectral_filter.h"
#include "engine/dsp/transforms.h"
#include "engine/dsp/tx_dynamics.h"
#include "tones/analysis_frame.h"

namespace sonarch {

// The transmit chain for the microphone: overlapped 2048-point blocks through
// the speech EQ (when on), the level restore that follows it, the noise gate,
// compressor and limiter, AGC and the block limiter. Blocks, history and the
// no-allocation rule as for ReceiveChain.
class TransmitChain {
 public:
  explicit TransmitChain(uint32_t rateHz) { Reset(rateHz); }

  // Starts afresh for a stream at rateHz.
  void Reset(uint32_t rateHz);
  void Process(std::span<const float, kNewSamples> in, TransmitParameters& params,
               std::span<float, kNewSamples> out);

  [[nodiscard]] const std::array<float, kBlockSize>& Input() const { return input_; }
  [[nodiscard]] const std::array<float, kBlockSize>& Output() const { return im_; }
  [[nodiscard]] const std::array<uint32_t, kBins>& Levels() const { return levels_; }
  [[nodiscard]] uint32_t Peak() const { return peak_; }
  [[nodiscard]] Agc& AutomaticGain() { return agc_; }

 private:
  uint32_t rate_ = 0;
  Transforms transforms_;
  SpectralFilter filter_{transforms_};
  Agc agc_;
  TxDynamics dynamics_;
  alignas(64) std::array<float, kBlockSize> input_{};
  alignas(64) std::array<float, kBlockSize> re_{};
  alignas(64) std::array<float, kBlockSize> im_{};
  std::array<uint32_t, kBins> levels_{};
  uint32_t peak_ = 0;
};

}  // namespace sonarch
