#include "engine/dsp/rate_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonarch {

void RateConverter::Deleter::operator()(soxr* resampler) const {
  soxr_delete(resampler);
}

RateConverter::RateConverter(uint32_t inRateHz, uint32_t outRateHz, std::size_t maxPush,
                             std::size_t maxTake)
    : inRate_(inRateHz), outRate_(outRateHz), maxPush_(maxPush) {
  const double ratio = static_cast<double>(outRateHz) / inRateHz;
  // One push's output with the filter's delay behind the block still waiting
  // to be taken, and again for a flush, which may let out a delay's worth
  // more in pieces.
  pushRoom_ = static_cast<std::size_t>(std::ceil(static_cast<double>(maxPush) * ratio)) + 8192;
  queue_.resize(maxTake + 2 * pushRoom_);
  if (inRateHz == outRateHz) return;
  soxr_error_t error = nullptr;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  resampler_.reset(soxr_create(inRateHz, outRateHz, 1, &error, nullptr, &quality, nullptr));
  if (error != nullptr) {
    resampler_.reset();
    queue_.clear();  // every Push fails: the caller reports it
    return;
  }
  // libsoxr sizes its inner queues by the largest input it has seen. Two
  // pushes of silence at the largest size grow them now, so no later push
  // allocates. What they put out is dropped, and so is the silence still in
  // the filter, so the stream keeps its timing.
  const std::vector<float> silence(maxPush, 0.0f);
  for (int i = 0; i < 2; ++i) (void)Push(silence);
  begin_ = end_ = 0;
  skip_ = static_cast<std::size_t>(std::lround(soxr_delay(resampler_.get())));
}

RateConverter::~RateConverter() = default;

bool RateConverter::Reserve(std::size_t samples) {
  if (queue_.size() - end_ >= samples) return true;
  std::memmove(queue_.data(), queue_.data() + begin_, (end_ - begin_) * sizeof(float));
  end_ -= begin_;
  begin_ = 0;
  return queue_.size() - end_ >= samples;
}

bool RateConverter::Run(const float* in, std::size_t length) {
  for (;;) {
    if (!Reserve(pushRoom_)) return false;
    std::size_t taken = 0;
    std::size_t made = 0;
    if (soxr_process(resampler_.get(), in, length, &taken, queue_.data() + end_,
                     queue_.size() - end_, &made) != nullptr)
      return false;
    const std::size_t skipped = std::min(skip_, made);
    std::memmove(queue_.data() + end_, queue_.data() + end_ + skipped,
                 (made - skipped) * sizeof(float));
    skip_ -= skipped;
    end_ += made - skipped;
    if (in == nullptr) {
      if (made == 0) return true;  // the flush is complete
      continue;
    }
    in += taken;
    length -= taken;
    if (length == 0) return true;
    if (taken == 0 && made == 0) return false;
  }
}

bool RateConverter::Push(std::span<const float> in) {
  if (in.size() > maxPush_ || queue_.empty()) return false;
  if (!resampler_) {
    if (!Reserve(in.size())) return false;
    std::ranges::copy(in, queue_.begin() + static_cast<std::ptrdiff_t>(end_));
    end_ += in.size();
    return true;
  }
  return in.empty() || Run(in.data(), in.size());
}

bool RateConverter::Finish() {
  if (queue_.empty()) return false;
  return !resampler_ || Run(nullptr, 0);
}

bool RateConverter::Take(std::span<float> out) {
  if (Queued() < out.size()) return false;
  std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(begin_), out.size(), out.begin());
  begin_ += out.size();
  if (begin_ == end_) begin_ = end_ = 0;
  return true;
}

}  // namespace sonarch
