#include "ui/displays/display_snapshot.h"

namespace sonarch {

DisplaySnapshot::DisplaySnapshot(bool outputSpectrum)
    : transforms_(outputSpectrum ? std::make_unique<Transforms>() : nullptr) {}

void DisplaySnapshot::Take(AudioEngine& engine) {
  {
    auto locked = engine.Edit();
    const EngineResults& results = locked.Results();
    binLevel_ = results.binLevel;
    input_ = results.inputSnapshot;
    output_ = results.outputSnapshot;
    sampleRate_ = locked.Settings().sampleRate;
  }
  if (transforms_ == nullptr) return;
  re_ = output_;
  im_.fill(0.0f);
  transforms_->AnalyzeNormalized(re_.data(), im_.data(), kBlockSize);
}

}  // namespace sonarch
