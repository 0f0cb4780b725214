#pragma once

#include <cstdint>
#include <string>

#include "engine/client_slots.h"
#include "engine/engine_host.h"

namespace sonarch::bench {

// The frame's side of the engine, with nothing to show: benchmarks measure
// the engine, not its reports.
class QuietHost final : public EngineHost {
 public:
  void ShowEngineError(const std::string&) override {}
  void ShowInputFileDone() override {}
  void NotifyEngineError() override {}
  void RefreshDisplay(uint8_t) override {}
};

// A window slot that takes every event and does nothing with it.
class IgnoreEvents final : public EventTarget {
 public:
  void PostEvent(int, uint8_t) override {}
};

}  // namespace sonarch::bench
