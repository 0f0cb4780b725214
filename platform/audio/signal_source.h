#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sonarch {

// What the virtual sound card hears on its input.
class SignalSource {
 public:
  virtual ~SignalSource() = default;
  // Fills `out` with the next samples.
  virtual void Read(std::span<int16_t> out) = 0;
};

class SilenceSource final : public SignalSource {
 public:
  void Read(std::span<int16_t> out) override;
};

// A steady sine.
class ToneSource final : public SignalSource {
 public:
  ToneSource(double frequencyHz, double amplitude, uint32_t sampleRate);
  void Read(std::span<int16_t> out) override;

 private:
  double phase_ = 0.0;
  double step_;
  double amplitude_;
};

// A recording held in memory (a WAV file's samples, the demo signal), played
// once and then silence, or looped.
class RecordingSource final : public SignalSource {
 public:
  RecordingSource(std::vector<int16_t> samples, bool loop);
  void Read(std::span<int16_t> out) override;

 private:
  std::vector<int16_t> samples_;
  std::size_t position_ = 0;
  bool loop_;
};

}  // namespace sonarch
