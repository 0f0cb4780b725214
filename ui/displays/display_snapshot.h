#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/audio_engine.h"
#include "engine/block_geometry.h"
#include "engine/dsp/transforms.h"

namespace sonarch {

// A display's copy of the engine's results. It is taken under EngineLock and
// painted from after the lock is released, so painting never holds up the
// processing step. The spectrum displays also analyse the processed output
// on their own buffers.
class DisplaySnapshot {
 public:
  explicit DisplaySnapshot(bool outputSpectrum);

  void Take(AudioEngine& engine);

  [[nodiscard]] const std::array<uint32_t, kBins>& BinLevel() const { return binLevel_; }
  [[nodiscard]] const std::array<float, kBlockSize>& Input() const { return input_; }
  [[nodiscard]] const std::array<float, kBlockSize>& Output() const { return output_; }
  // |Re| + |Im| of the analysed output; spectrum displays only.
  [[nodiscard]] float OutputLevel(int bin) const {
    return std::fabs(re_[static_cast<std::size_t>(bin)]) +
           std::fabs(im_[static_cast<std::size_t>(bin)]);
  }
  [[nodiscard]] uint32_t SampleRate() const { return sampleRate_; }

 private:
  std::unique_ptr<Transforms> transforms_;  // null for the wave displays
  std::array<uint32_t, kBins> binLevel_{};
  std::array<float, kBlockSize> input_{};
  std::array<float, kBlockSize> output_{};
  std::array<float, kBlockSize> re_{};
  std::array<float, kBlockSize> im_{};
  uint32_t sampleRate_ = 0;
};

}  // namespace sonarch
