#pragma once

#include <cstdint>
#include <memory>

#include "tones/analysis_frame.h"

namespace sonarch {

// The two discrete Fourier transforms every processing mode looks through,
// plus the level measurements taken from an analysed spectrum. A block is the
// complex sequence z[m] = re[m] + i*im[m]; both transforms work in place on
// the caller's pair of arrays. Supported lengths: kBlockSize and kCwBlockSize.
//
// The plans are made once in the constructor; the transforms copy through
// aligned scratch arrays, so one object must not be used by two threads at
// once (give each thread its own).
class Transforms {
 public:
  Transforms();
  ~Transforms();
  Transforms(const Transforms&) = delete;
  Transforms& operator=(const Transforms&) = delete;

  static bool Supports(int n) { return n == kBlockSize || n == kCwBlockSize; }

  // X[k] = (1/n) * sum_m z[m] * e^(+2*pi*i*k*m/n). Only k = 0 .. n/2-1 are
  // scaled; entries n/2 .. n-1 keep the unscaled sums. Throws
  // std::invalid_argument for an unsupported n.
  void AnalyzeNormalized(float* re, float* im, int n);

  // Y[k] = sum_m z[m] * e^(-2*pi*i*k*m/n) for every k, no scaling. Throws
  // std::invalid_argument for an unsupported n.
  void TransformForward(float* re, float* im, int n);

  // binLevel[k] = trunc(|re[k]| + |im[k]|) for k = 0 .. n/2-1 (the sum of
  // absolute values, saturated to the 32-bit range); returns their maximum.
  // Bins from n/2 up are left as they were.
  static uint32_t MeasureBins(const float* re, const float* im, int n, uint32_t* binLevel);

  // profile[j] = height - trunc((|re[k]| + |im[k]|) / fullScale * height) for
  // k = k0 + j, j = 0 .. 149, after a 512-point analysis. Small values mean a
  // strong bin; a column whose bin lies outside the analysed half (k >= 256)
  // reads as silence (height).
  static void BuildCwProfile(const float* re, const float* im, int k0, uint16_t height,
                             float* profile, float fullScale = 5000.0f);

 private:
  struct Length;
  Length& Find(int n);

  std::unique_ptr<Length> block_;
  std::unique_ptr<Length> cw_;
};

// The CW profile's full scale, following the strongest column of the recent
// sub-blocks: a keyed tone reaches the top of the profile at any input level,
// and the noise between its marks stays where it is against the tone.
class CwProfileScale {
 public:
  // The full scale for this sub-block's profile (columns from k0).
  float Follow(const float* re, const float* im, int k0);

 private:
  float fullScale_ = 0.0f;
};

}  // namespace sonarch
