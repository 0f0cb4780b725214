#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct soxr;

namespace sonarch {

// A mono stream from one sample rate to another, as libsoxr resamples it
// (its high quality: flat to near the input's band edge, no audible
// images), queued so that the caller takes it in blocks of any length.
// Everything is allocated on construction: Push, Finish and Take allocate
// nothing, so they may run in the processing step. At equal rates the
// samples pass through untouched.
class RateConverter {
 public:
  // inRateHz, outRateHz: 1000..192000. maxPush: the most samples one Push
  // brings; maxTake: the most one Take asks for.
  RateConverter(uint32_t inRateHz, uint32_t outRateHz, std::size_t maxPush, std::size_t maxTake);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // False when libsoxr refused the rates: every call then fails.
  [[nodiscard]] bool Ok() const { return !queue_.empty(); }
  // Resamples `in` onto the queue; push only while fewer than maxTake
  // samples are queued. False when libsoxr failed or `in` is longer than
  // maxPush.
  [[nodiscard]] bool Push(std::span<const float> in);
  // The input has ended: the samples still inside the filter join the queue.
  [[nodiscard]] bool Finish();
  // Output samples waiting to be taken.
  [[nodiscard]] std::size_t Queued() const { return end_ - begin_; }
  // Moves the first out.size() queued samples into `out`; false, with
  // nothing moved, while fewer are queued.
  bool Take(std::span<float> out);

  [[nodiscard]] uint32_t InRate() const { return inRate_; }
  [[nodiscard]] uint32_t OutRate() const { return outRate_; }

 private:
  struct Deleter {
    void operator()(soxr* resampler) const;
  };
  // Makes room for `samples` more at the end of the queue.
  [[nodiscard]] bool Reserve(std::size_t samples);
  // Runs libsoxr on `in` (null: flush) until it has taken all of it.
  [[nodiscard]] bool Run(const float* in, std::size_t length);

  uint32_t inRate_;
  uint32_t outRate_;
  std::size_t maxPush_;
  std::size_t pushRoom_ = 0;                  // queue space one push may fill
  std::size_t skip_ = 0;                      // output samples still owed to the start-up silence
  std::unique_ptr<soxr, Deleter> resampler_;  // null at equal rates
  std::vector<float> queue_;                  // output samples [begin_, end_)
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace sonarch
