#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "tones/analysis_frame.h"
#include "tones/detector_kind.h"
#include "tones/dtmf_standard_detector.h"

namespace sonarch {

// What the recording gate needs to know about the world on each block.
struct DtmfGateContext {
  bool recorderOpen = false;     // the recording window is registered
  uint32_t nowCentiseconds = 0;  // monotonic program clock
};

// Telephone digits in the receiver audio, one decision per 2048-sample block.
// Keeps the line of received digits and the recording gate that opens when
// the activation sequence has been received.
class DtmfDetector {
 public:
  static constexpr std::size_t kMaxSequence = 10;

  // Classic: one decision per block, a digit after two blocks (about 0.35 s)
  // of it. Standard: the stream detector, digits of 40 ms. Takes effect at
  // the next InitDtmf.
  void SetKind(DetectorKind kind) { kind_ = kind; }
  [[nodiscard]] DetectorKind Kind() const { return kind_; }

  // Resets the decision state and the line to one space; the gate closes.
  // The caller posts the readout-changed event afterwards.
  void InitDtmf(uint32_t sampleRate);

  // Activation sequence (at most kMaxSequence characters, longer input is
  // cut) and how long the gate stays open once it was received, in minutes.
  void SetActivation(std::string_view sequence, float minutes);

  // One block of unfiltered input on the 16-bit scale; its samples before
  // firstNew repeat the previous block's last. Returns true when the digit
  // line changed, so the caller posts the readout-changed event.
  [[nodiscard]] bool DetectDtmf(std::span<const float, kBlockSize> block,
                                const DtmfGateContext& context, std::size_t firstNew = kHistory);

  [[nodiscard]] std::string_view Line() const { return {line_.data(), lineLength_}; }
  [[nodiscard]] bool GateOpen() const { return gateOpen_; }

  // Goertzel level in dB of one frequency over the block.
  [[nodiscard]] static float ToneLevel(std::span<const float, kBlockSize> block, float hz,
                                       uint32_t sampleRate);

 private:
  static constexpr uint32_t kNone = 65535;
  static constexpr std::size_t kLineLimit = 31;

  // The classic decision on one block: the digit index, or -1.
  [[nodiscard]] int ClassicIndex(std::span<const float, kBlockSize> block) const;
  void Append(char c);
  [[nodiscard]] bool SequenceReceived() const;

  uint32_t sampleRate_ = 11025;
  uint32_t spaceAfter_ = 0;     // N: silent blocks before a space separates groups
  uint32_t sequenceAfter_ = 0;  // M: silent blocks before the sequence is checked
  DetectorKind kind_ = DetectorKind::kClassic;
  DtmfStandardDetector standard_;
  uint32_t last_ = kNone;
  uint32_t candidate_ = kNone;  // the digit of the last valid block
  uint8_t hit_ = 0;
  uint32_t miss_ = 0;
  std::array<char, 36> line_{};
  std::size_t lineLength_ = 0;

  std::array<char, kMaxSequence> sequence_{};
  std::size_t sequenceLength_ = 0;
  float gateMinutes_ = 1.0f;
  bool gateOpen_ = false;
  uint32_t gateStart_ = 0;
};

}  // namespace sonarch
