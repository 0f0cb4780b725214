#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tones/analysis_frame.h"
#include "tones/ctcss_standard_detector.h"
#include "tones/detector_kind.h"

namespace sonarch {

// Sub-audible squelch tones. Classic: read from the block's per-bin levels; a
// tone is reported after six consecutive blocks that hold it alone and cleared
// after six blocks without one. Standard: the stream detector, which tells
// every tone of the table from its neighbours within a quarter of a second.
class CtcssDetector {
 public:
  static constexpr std::size_t kToneCount = 50;
  static const std::array<float, kToneCount> kTones;  // Hz

  // Takes effect at the next InitCtcss.
  void SetKind(DetectorKind kind) { kind_ = kind; }
  [[nodiscard]] DetectorKind Kind() const { return kind_; }

  // Forgets the reported tone and computes the tones' bins for the rate. The
  // caller posts the readout-changed event afterwards.
  void InitCtcss(uint32_t sampleRate);

  // One block: its |Re| + |Im| levels (classic) and its unfiltered samples,
  // of which those before firstNew repeat the previous block's last
  // (standard). recorderOpen and selectedHz (the tone the recording waits
  // for, 0 = none) feed the selected-tone flag. Returns true when the readout
  // changed, so the caller posts the event.
  [[nodiscard]] bool DetectCtcss(std::span<const uint32_t, kBins> binLevel,
                                 std::span<const float, kBlockSize> block, bool recorderOpen,
                                 float selectedHz, std::size_t firstNew = kHistory);

  // "%5.2f Hz" of the reported tone, or empty.
  [[nodiscard]] std::string_view Text() const { return {text_.data(), textLength_}; }
  [[nodiscard]] bool SelectedTonePresent() const { return selectedTonePresent_; }

 private:
  static constexpr uint8_t kNone = 255;

  // The classic decision: the one tone present in the block's bins, or kNone.
  [[nodiscard]] uint8_t ClassicTone(std::span<const uint32_t, kBins> binLevel) const;
  // Shows a newly reported tone (or none).
  void Report(uint8_t tone, bool recorderOpen, float selectedHz);

  DetectorKind kind_ = DetectorKind::kClassic;
  CtcssStandardDetector standard_;
  std::array<int, kToneCount> bins_{};
  uint8_t last_ = kNone;
  uint32_t hit_ = 0;
  uint32_t miss_ = 0;
  std::array<char, 16> text_{};
  std::size_t textLength_ = 0;
  bool selectedTonePresent_ = false;
};

}  // namespace sonarch
