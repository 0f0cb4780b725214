#include "tones/ctcss_detector.h"

#include <algorithm>
#include <cstdio>

namespace sonarch {
namespace {

constexpr float kPresentLevel = 2048.0f;
constexpr uint32_t kBlocksToReport = 5;  // the report comes on the block after these

}  // namespace

const std::array<float, CtcssDetector::kToneCount> CtcssDetector::kTones = {
    67.0f,  69.4f,  71.9f,  74.4f,  77.0f,  79.7f,  82.5f,  85.4f,  88.5f,  91.5f,
    94.8f,  97.4f,  100.0f, 103.5f, 107.2f, 110.9f, 114.8f, 118.8f, 123.0f, 127.3f,
    131.8f, 136.5f, 141.3f, 146.2f, 151.4f, 156.7f, 159.8f, 162.2f, 165.5f, 167.9f,
    171.3f, 173.8f, 177.3f, 179.9f, 183.5f, 186.2f, 189.9f, 192.8f, 196.6f, 199.5f,
    203.5f, 206.5f, 210.7f, 218.1f, 225.7f, 229.1f, 233.6f, 241.8f, 250.3f, 254.1f};

void CtcssDetector::InitCtcss(uint32_t sampleRate) {
  for (std::size_t i = 0; i < kToneCount; ++i) bins_[i] = FrequencyToBin(kTones[i], sampleRate);
  standard_.Reset(sampleRate, kTones);
  last_ = kNone;
  hit_ = 0;
  miss_ = 0;
  textLength_ = 0;
  selectedTonePresent_ = false;
}

uint8_t CtcssDetector::ClassicTone(std::span<const uint32_t, kBins> binLevel) const {
  // Two tones at once (neighbours sharing a bin count as two) mean no tone.
  uint8_t tone = kNone;
  for (std::size_t i = 0; i < kToneCount; ++i) {
    if (static_cast<float>(binLevel[static_cast<std::size_t>(bins_[i])]) > kPresentLevel) {
      if (tone != kNone) return kNone;
      tone = static_cast<uint8_t>(i);
    }
  }
  return tone;
}

void CtcssDetector::Report(uint8_t tone, bool recorderOpen, float selectedHz) {
  last_ = tone;
  if (tone == kNone) {
    textLength_ = 0;
    selectedTonePresent_ = false;
    return;
  }
  const int written = std::snprintf(text_.data(), text_.size(), "%5.2f Hz", kTones[tone]);
  textLength_ = written > 0 ? static_cast<std::size_t>(written) : 0;
  if (recorderOpen) selectedTonePresent_ = kTones[tone] == selectedHz;
}

bool CtcssDetector::DetectCtcss(std::span<const uint32_t, kBins> binLevel,
                                std::span<const float, kBlockSize> block, bool recorderOpen,
                                float selectedHz, std::size_t firstNew) {
  if (kind_ == DetectorKind::kStandard) {
    const uint8_t tone = standard_.Feed(block.subspan(std::min<std::size_t>(firstNew, kBlockSize)));
    if (tone == last_) return false;
    Report(tone, recorderOpen, selectedHz);
    return true;
  }

  const uint8_t tone = ClassicTone(binLevel);
  if (tone != kNone) {
    miss_ = 0;
    if (hit_ == kBlocksToReport && tone != last_) {
      hit_ = kBlocksToReport + 1;
      Report(tone, recorderOpen, selectedHz);
      return true;
    }
    if (hit_ < kBlocksToReport) hit_ += 1;
    return false;
  }

  hit_ = 0;
  if (miss_ == kBlocksToReport) {
    miss_ = kBlocksToReport + 1;
    Report(kNone, recorderOpen, selectedHz);
    return true;
  }
  if (miss_ < kBlocksToReport) miss_ += 1;
  return false;
}

}  // namespace sonarch
