#include "tones/dtmf_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tones/dtmf_tones.h"

namespace sonarch {
namespace {

constexpr const auto& kLowGroup = kDtmfLowGroup;
constexpr const auto& kHighGroup = kDtmfHighGroup;
constexpr std::string_view kDigits = kDtmfDigits;

constexpr float kPresentDb = 100.0f;
constexpr float kGroupSpreadDb = 12.0f;
constexpr float kMaxTwistDb = 10.0f;
constexpr float kMinGroupRatio = 0.5f;
constexpr float kMaxGroupRatio = 3.0f;
constexpr float kCentisecondsPerMinute = 6000.0f;

}  // namespace

float DtmfDetector::ToneLevel(std::span<const float, kBlockSize> block, float hz,
                              uint32_t sampleRate) {
  // s[i] = 2 cos(w) s[i-1] - s[i-2] + x[i]; the bin's power is
  // s^2 + s1^2 - 2 cos(w) s s1 after the last sample.
  const float omega = 2.0f * std::numbers::pi_v<float> * hz / static_cast<float>(sampleRate);
  const float coefficient = 2.0f * std::cos(omega);
  float s = 0.0f;
  float s1 = 0.0f;
  for (const float x : block) {
    const float s2 = s1;
    s1 = s;
    s = coefficient * s1 - s2 + x;
  }
  const float power = s * s + s1 * s1 - coefficient * s * s1;
  return 10.0f * std::log10(power);
}

void DtmfDetector::InitDtmf(uint32_t sampleRate) {
  sampleRate_ = sampleRate;
  const uint32_t blocksPerSecond = sampleRate / kBlockSize;
  spaceAfter_ = 4 * blocksPerSecond;
  sequenceAfter_ = 2 * blocksPerSecond;
  last_ = kNone;
  candidate_ = kNone;
  hit_ = 0;
  miss_ = 0;
  standard_.Reset(sampleRate);
  line_.fill('\0');
  line_[0] = ' ';
  lineLength_ = 1;
  gateOpen_ = false;
  gateStart_ = 0;
}

void DtmfDetector::SetActivation(std::string_view sequence, float minutes) {
  sequenceLength_ = std::min(sequence.size(), kMaxSequence);
  std::copy_n(sequence.begin(), sequenceLength_, sequence_.begin());
  gateMinutes_ = minutes;
}

void DtmfDetector::Append(char c) {
  if (lineLength_ >= kLineLimit) lineLength_ = 0;
  line_[lineLength_++] = c;
  line_[lineLength_] = '\0';
}

bool DtmfDetector::SequenceReceived() const {
  const std::string_view sequence(sequence_.data(), sequenceLength_);
  const std::string_view line = Line();
  if (sequence.empty() || !line.ends_with(sequence)) return false;
  const std::size_t start = line.size() - sequence.size();
  return start == 0 || line[start - 1] == ' ';
}

int DtmfDetector::ClassicIndex(std::span<const float, kBlockSize> block) const {
  std::array<float, 4> low{};
  std::array<float, 4> high{};
  for (std::size_t i = 0; i < low.size(); ++i) {
    low[i] = ToneLevel(block, kLowGroup[i], sampleRate_);
    high[i] = ToneLevel(block, kHighGroup[i], sampleRate_);
  }
  // A loud tone leaks into its group's neighbours above the presence level;
  // a second tone of the group counts only when it comes near the first.
  const float lowFloor = *std::max_element(low.begin(), low.end()) - kGroupSpreadDb;
  const float highFloor = *std::max_element(high.begin(), high.end()) - kGroupSpreadDb;
  const auto present = [](float level, float floor) { return level > kPresentDb && level > floor; };

  // Counting 1 per low and 10 per high tone: exactly 11 means one of each.
  int count = 0;
  uint32_t row = 0;
  uint32_t column = 0;
  float lowLevel = 0.0f;
  float highLevel = 0.0f;
  for (uint32_t i = 0; i < low.size(); ++i) {
    if (present(low[i], lowFloor)) {
      if (count == 0) {
        row = i;
        lowLevel = low[i];
      }
      count += 1;
    }
  }
  for (uint32_t i = 0; i < high.size(); ++i) {
    if (present(high[i], highFloor)) {
      count += 10;
      if (count == 11) {
        column = i;
        highLevel = high[i];
      }
    }
  }
  // A digit's two tones come at about the same strength; a loud tone of one
  // group (a CW note near 697 Hz) beside noise in the other is no digit.
  const float ratio = highLevel / lowLevel;
  const bool twistOk = std::fabs(highLevel - lowLevel) <= kMaxTwistDb;
  if (count == 11 && ratio >= kMinGroupRatio && ratio <= kMaxGroupRatio && twistOk)
    return static_cast<int>(row * 4 + column);
  return -1;
}

bool DtmfDetector::DetectDtmf(std::span<const float, kBlockSize> block,
                              const DtmfGateContext& context, std::size_t firstNew) {
  bool changed = false;
  bool valid = false;
  if (kind_ == DetectorKind::kStandard) {
    // The stream detector takes each sample once.
    const DtmfDigits found =
        standard_.Feed(block.subspan(std::min<std::size_t>(firstNew, kBlockSize)));
    for (std::size_t i = 0; i < found.count; ++i) Append(found.digits[i]);
    changed = found.count > 0;
    valid = found.toneHeard;
  } else {
    const int found = ClassicIndex(block);
    valid = found >= 0;
    if (valid) {
      const auto index = static_cast<uint32_t>(found);
      // Two blocks in a row must hold the same digit: a block that holds the
      // next digit after one that held the last is no second hit.
      if (index != candidate_) {
        candidate_ = index;
        hit_ = 1;
      } else if (hit_ == 1 && index != last_) {
        hit_ = 2;
        last_ = index;
        Append(kDigits[index]);
        changed = true;
      }
    }
  }

  if (valid) {
    miss_ = 0;
  } else {
    // The second silent block forgets the last digit, so a repeated digit
    // needs a real pause between its bursts.
    if (miss_ == 1) {
      miss_ = 2;
      last_ = kNone;
    } else if (miss_ <= spaceAfter_) {
      miss_ += 1;
    }
    hit_ = 0;
    candidate_ = kNone;
    if (miss_ == spaceAfter_ && lineLength_ > 0 && line_[lineLength_ - 1] != ' ') {
      Append(' ');
      changed = true;
    }
    if (miss_ == sequenceAfter_ && context.recorderOpen && SequenceReceived()) {
      gateOpen_ = true;
      gateStart_ = context.nowCentiseconds;
    }
  }

  if (context.recorderOpen && gateOpen_) {
    const auto elapsed = static_cast<float>(context.nowCentiseconds - gateStart_);
    if (elapsed > gateMinutes_ * kCentisecondsPerMinute) gateOpen_ = false;
  }
  return changed;
}

}  // namespace sonarch
