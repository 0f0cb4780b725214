#include "engine/dsp/transforms.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "tones/analysis_frame.h"

namespace sonarch {
namespace {

// FFTW's planner keeps process-wide tables and is not thread-safe; executing a
// finished plan is. Every plan creation and destruction goes through this lock
// so that the engine and a display can each build their own Transforms.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

struct PlanDeleter {
  void operator()(fftwf_plan_s* plan) const {
    const std::lock_guard lock(PlannerMutex());
    fftwf_destroy_plan(plan);
  }
};
struct ScratchDeleter {
  void operator()(float* p) const { fftwf_free(p); }
};
using Plan = std::unique_ptr<fftwf_plan_s, PlanDeleter>;

// A split-array in-place complex transform of length n with the negative
// exponent. Swapping the roles of the real and imaginary arrays turns it into
// the transform with the positive exponent.
Plan MakeSplitPlan(int n, float* re, float* im) {
  fftwf_iodim dim{n, 1, 1};
  const std::lock_guard lock(PlannerMutex());
  fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_ESTIMATE);
  if (plan == nullptr) throw std::runtime_error("FFTW could not plan a transform");
  return Plan(plan);
}

uint32_t TruncToLevel(float v) {
  if (!(v > 0.0f)) return 0;  // zero or NaN
  if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

int TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

struct Transforms::Length {
  explicit Length(int length)
      : n(length),
        scratch(static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * static_cast<size_t>(n)))) {
    if (!scratch) throw std::bad_alloc();
    re = scratch.get();
    im = scratch.get() + n;
    negative = MakeSplitPlan(n, re, im);
    positive = MakeSplitPlan(n, im, re);
  }

  void Load(const float* inRe, const float* inIm) const {
    std::memcpy(re, inRe, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(im, inIm, sizeof(float) * static_cast<size_t>(n));
  }

  int n;
  std::unique_ptr<float, ScratchDeleter> scratch;
  float* re;
  float* im;
  Plan negative;
  Plan positive;
};

Transforms::Transforms()
    : block_(std::make_unique<Length>(kBlockSize)), cw_(std::make_unique<Length>(kCwBlockSize)) {}

Transforms::~Transforms() = default;

Transforms::Length& Transforms::Find(int n) {
  if (n == kBlockSize) return *block_;
  if (n == kCwBlockSize) return *cw_;
  throw std::invalid_argument("unsupported transform length");
}

void Transforms::AnalyzeNormalized(float* re, float* im, int n) {
  Length& t = Find(n);
  t.Load(re, im);
  fftwf_execute(t.positive.get());
  // 1/n is a power of two, so multiplying equals dividing exactly.
  const float scale = 1.0f / static_cast<float>(n);
  const int half = n / 2;
  for (int k = 0; k < half; ++k) {
    re[k] = t.re[k] * scale;
    im[k] = t.im[k] * scale;
  }
  std::memcpy(re + half, t.re + half, sizeof(float) * static_cast<size_t>(n - half));
  std::memcpy(im + half, t.im + half, sizeof(float) * static_cast<size_t>(n - half));
}

void Transforms::TransformForward(float* re, float* im, int n) {
  Length& t = Find(n);
  t.Load(re, im);
  fftwf_execute(t.negative.get());
  std::memcpy(re, t.re, sizeof(float) * static_cast<size_t>(n));
  std::memcpy(im, t.im, sizeof(float) * static_cast<size_t>(n));
}

uint32_t Transforms::MeasureBins(const float* re, const float* im, int n, uint32_t* binLevel) {
  uint32_t max = 0;
  for (int k = 0; k < n / 2; ++k) {
    binLevel[k] = TruncToLevel(std::fabs(re[k]) + std::fabs(im[k]));
    if (binLevel[k] > max) max = binLevel[k];
  }
  return max;
}

void Transforms::BuildCwProfile(const float* re, const float* im, int k0, uint16_t height,
                                float* profile, float fullScale) {
  const float h = height;
  for (int j = 0; j < kCwProfileColumns; ++j) {
    const int k = k0 + j;
    if (k < 0 || k >= kCwBlockSize / 2) {
      profile[j] = h;
      continue;
    }
    const float level = std::fabs(re[k]) + std::fabs(im[k]);
    profile[j] =
        static_cast<float>(static_cast<int64_t>(height) - TruncToInt(level / fullScale * h));
  }
}

float CwProfileScale::Follow(const float* re, const float* im, int k0) {
  // A tone loses up to a third of |re| + |im| with its phase in the
  // sub-block, so the strongest of recent sub-blocks is its top, not its mean.
  constexpr float kRelaxPerTick = 0.9954f;  // 4 dB per second at 100 ticks per second
  constexpr float kFloor = 1.0f;            // near -80 dBFS: below it, input is taken as silence
  float strongest = 0.0f;
  // Column 0 may be the sub-block's DC, never a tone.
  for (int k = std::max(k0, 1); k < std::min(k0 + kCwProfileColumns, kCwBlockSize / 2); ++k)
    strongest = std::max(strongest, std::fabs(re[k]) + std::fabs(im[k]));
  fullScale_ = std::max({strongest, fullScale_ * kRelaxPerTick, kFloor});
  return fullScale_;
}

}  // namespace sonarch
