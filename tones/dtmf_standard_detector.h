#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <span>

namespace sonarch {

// The digits that began in one stretch of samples.
struct DtmfDigits {
  static constexpr std::size_t kMax = 16;
  std::array<char, kMax> digits{};
  std::size_t count = 0;
  bool toneHeard = false;  // some window of the stretch held a digit's two tones
};

// DTMF digits in a stream of samples, to the telephone standard's timing: a
// digit's tones and the pauses between digits may be as short as 40 ms.
// Each 12.8 ms window is measured with a Goertzel filter per tone, in two
// halves, so the phase turned between them gives each tone's true frequency:
// within 1.5 % + 2 Hz a tone is accepted, 3.5 % off it is not. A window holds
// a digit when one tone of each group stands out of its group, both are loud
// enough, their twist is within 8 dB (high weaker) or 4 dB (high louder), and
// together they carry most of the window's energy. Two windows in a row make
// a digit; two without it end it.
class DtmfStandardDetector {
 public:
  void Reset(uint32_t sampleRate);
  [[nodiscard]] DtmfDigits Feed(std::span<const float> samples);

 private:
  static constexpr std::size_t kTones = 8;  // low group, then high group

  // The digit index (0..15) the finished window holds, or -1.
  [[nodiscard]] int Decide();
  void Debounce(int index, DtmfDigits& found);

  float sampleRate_ = 8000.0f;
  int half_ = 0;  // samples in half a window
  std::array<float, kTones> omega_{};
  std::array<float, kTones> coefficient_{};  // 2 cos(omega)
  std::array<std::complex<float>, kTones>
      toDft_{};  // e^-j omega (half - 1), applied at a half's end
  std::array<std::complex<float>, kTones> oneStep_{};   // e^-j omega
  std::array<std::complex<float>, kTones> halfTurn_{};  // e^-j omega half

  std::array<float, kTones> s1_{};
  std::array<float, kTones> s2_{};
  std::array<std::complex<float>, kTones> firstHalf_{};
  int position_ = 0;  // samples into the window
  float energy_ = 0.0f;

  int candidate_ = -1;  // the last window's digit
  int run_ = 0;         // windows in a row that held it
  int held_ = -1;       // the digit reported and not yet ended
  int missing_ = 0;     // windows in a row without the held digit
};

}  // namespace sonarch
