#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio_engine.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"

namespace sonarch::test_support {

// Records the events posted to one client slot.
class EventLog final : public EventTarget {
 public:
  void PostEvent(int event, uint8_t parameter) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, parameter);
  }
  std::vector<std::pair<int, int>> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool Has(int event, int parameter) const {
    for (const auto& [e, p] : Events())
      if (e == event && p == parameter) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> events_;
};

// The frame's side of the engine, recorded.
class RecordingHost final : public EngineHost {
 public:
  void ShowEngineError(const std::string& text) override { errorBoxes.push_back(text); }
  void ShowInputFileDone() override { ++inputDoneBoxes; }
  void NotifyEngineError() override { ++errorNotices; }
  void RefreshDisplay(uint8_t) override { ++refreshes; }

  std::vector<std::string> errorBoxes;
  int inputDoneBoxes = 0;
  int errorNotices = 0;
  int refreshes = 0;
};

// An engine on a stepped virtual sound card, with an event log per client.
struct EngineHarness {
  EngineHarness() { card.SetCollectPlayback(true); }
  ~EngineHarness() { engine.ShutdownEngine(); }

  void Register(Client client) { clients.Fill(client, &logs[static_cast<int>(client)]); }
  EventLog& Log(Client client) { return logs[static_cast<int>(client)]; }

  // Moves `frames` through the card, then runs every block that completed.
  void Step(std::size_t frames) {
    card.Step(frames);
    Drain();
  }
  void Drain() {
    for (;;) {
      auto locked = engine.Edit();
      if (!locked.ProcessStep()) break;
    }
  }

  VirtualSoundCard card{VirtualSoundCard::Pacing::kStepped};
  MixerDevices mixers{MixerDevices::Scope::kSimulatedOnly};
  ClientSlots clients;
  RecordingHost host;
  AudioEngine engine{card, mixers, clients, host};
  std::array<EventLog, kClientCount> logs;
};

}  // namespace sonarch::test_support
