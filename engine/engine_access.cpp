/*
 * The access object is built from the engine's lock_ and keeps a pointer to the engine. Each
 * accessor returns a reference or view into that engine's members, and ProcessStep and
 * UpdateDisplays forward straight to the engine. What these return stays valid only while the
 * engine lives.
 */
#include "engine/engine_access.h"

#include "engine/audio_engine.h"

namespace sonarch {

EngineAccess::EngineAccess(AudioEngine& engine) : lock_(engine.lock_), engine_(&engine) {}

EngineParameters& EngineAccess::Parameters() {
  return engine_->params_;
}

EngineSettings& EngineAccess::Settings() {
  return engine_->settings_;
}

MixerSettings& EngineAccess::MixerConfig() {
  return engine_->mixerSettings_;
}

MixerControl& EngineAccess::Mixer() {
  return engine_->mixer_;
}

const EngineResults& EngineAccess::Results() const {
  return engine_->results_;
}

std::string_view EngineAccess::DtmfLine() const {
  return engine_->dtmf_.Line();
}

std::string_view EngineAccess::CtcssText() const {
  return engine_->ctcss_.Text();
}

int EngineAccess::CaptureIndex() const {
  return engine_->captureIndex_;
}

const WaveFiles& EngineAccess::Files() const {
  return engine_->files_;
}

bool EngineAccess::ProcessStep() {
  return engine_->ProcessStep();
}

void EngineAccess::UpdateDisplays() {
  engine_->UpdateDisplays();
}

}  // namespace sonarch
