#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/serial/serial_line.h"

namespace sonarch {

// Serial ports without hardware, for tests: the ports listed exist, each can
// be held once, and the test reads RTS and DTR and moves DSR and CTS as the
// radio's side of the cable would.
class SimulatedSerialPorts final : public SerialPorts {
 public:
  explicit SimulatedSerialPorts(std::set<std::string> devices);
  ~SimulatedSerialPorts() override;

  OpenedLine Open(const std::string& device) override;

  // The lines of the port held now, or of the last one held.
  [[nodiscard]] ModemLines Lines() const;
  [[nodiscard]] bool Held() const;
  // How often RTS went high since the ports were made.
  [[nodiscard]] int RtsRises() const;
  // The radio's side: a change wakes a waiting WaitForChange.
  void SetDsr(bool high);
  void SetCts(bool high);

 private:
  class Line;
  struct State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    ModemLines lines;
    int changes = 0;  // DSR and CTS changes
    int rtsRises = 0;
    bool held = false;
  };

  std::set<std::string> devices_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace sonarch
