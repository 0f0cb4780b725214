#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

namespace sonarch {

// The squelch tone in a stream of samples, told apart from its neighbours
// 2.4 Hz away within a quarter of a second. The stream is brought down to
// about 1100 samples a second (a fourth-order comb integrator, which also
// keeps speech above 300 Hz out of the tone band); every 40 ms the last
// 160 ms go through a Blackman window and one Goertzel filter per tone. The
// strongest tone counts when it stands well above the tones further away, and
// the phase it turned since the last look gives its true frequency, which
// must lie near a tone of the table. Two looks in a row report a tone; two
// without it, or its level halved, end it.
class CtcssStandardDetector {
 public:
  static constexpr uint8_t kNone = 255;

  // tones: the table's frequencies in Hz, ascending.
  void Reset(uint32_t sampleRate, std::span<const float, 50> tones);
  // Returns the tone reported after these samples: an index of the table, or kNone.
  [[nodiscard]] uint8_t Feed(std::span<const float> samples);

 private:
  static constexpr std::size_t kTones = 50;
  static constexpr std::size_t kRing = 256;  // decimated samples kept, more than a window
  static constexpr int kOrder = 4;

  void Push(float x);
  void Look();
  // The tone one look shows, or kNone.
  [[nodiscard]] uint8_t Candidate(const std::array<std::complex<float>, 50>& transform) const;

  std::array<float, kTones> hz_{};
  std::array<float, kTones> tolerance_{};  // Hz either side that still mean this tone
  std::array<float, kTones> coefficient_{};
  std::array<std::complex<float>, kTones> toDft_{};
  std::array<std::complex<float>, kTones> oneStep_{};
  std::array<float, kTones> hopTurn_{};  // omega * hop, radians
  float decimatedRate_ = 1000.0f;
  int decimation_ = 1;
  int window_ = 1;
  int hop_ = 1;
  std::array<float, kRing> windowShape_{};
  float windowSum_ = 1.0f;

  // Comb integrator: integrators at the input rate, combs at the output rate,
  // in wrapping integer arithmetic so the integrators never drift.
  std::array<uint64_t, kOrder> integrator_{};
  std::array<uint64_t, kOrder> comb_{};
  int phase_ = 0;
  float combGain_ = 1.0f;  // decimation^order, times the input scale

  std::array<float, kRing> ring_{};
  std::array<float, kRing> windowed_{};  // the look's samples through the window
  std::size_t written_ = 0;              // decimated samples so far
  int sinceLook_ = 0;

  std::array<std::complex<float>, kTones> last_{};  // the previous look's transforms
  bool haveLast_ = false;
  uint8_t candidate_ = kNone;
  int run_ = 0;
  uint8_t reported_ = kNone;
  int missing_ = 0;
  float reportedLevel_ = 0.0f;  // the reported tone's strongest look
};

}  // namespace sonarch
