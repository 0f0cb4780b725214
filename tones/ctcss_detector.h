#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tones/analysis_frame.h"

namespace sonarch {

// Sub-audible squelch tones, read from the block's per-bin levels. A tone is
// reported after six consecutive blocks that hold it alone and cleared after
// six blocks without one.
class CtcssDetector {
 public:
  static constexpr std::size_t kToneCount = 50;
  static const std::array<float, kToneCount> kTones;  // Hz

  // Forgets the reported tone and computes the tones' bins for the rate. The
  // caller posts the readout-changed event afterwards.
  void InitCtcss(uint32_t sampleRate);

  // One block of |Re| + |Im| levels. recorderOpen and selectedHz (the tone
  // the recording waits for, 0 = none) feed the selected-tone flag. Returns
  // true when the readout changed, so the caller posts the event.
  [[nodiscard]] bool DetectCtcss(std::span<const uint32_t, kBins> binLevel, bool recorderOpen,
                                 float selectedHz);

  // "%5.2f Hz" of the reported tone, or empty.
  [[nodiscard]] std::string_view Text() const { return {text_.data(), textLength_}; }
  [[nodiscard]] bool SelectedTonePresent() const { return selectedTonePresent_; }

 private:
  static constexpr uint8_t kNone = 255;

  std::array<int, kToneCount> bins_{};
  uint8_t last_ = kNone;
  uint32_t hit_ = 0;
  uint32_t miss_ = 0;
  std::array<char, 16> text_{};
  std::size_t textLength_ = 0;
  bool selectedTonePresent_ = false;
};

}  // namespace sonarch
