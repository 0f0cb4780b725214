#include "platform/serial/simulated_serial.h"

namespace sonarch {

class SimulatedSerialPorts::Line final : public SerialLine {
 public:
  explicit Line(std::shared_ptr<State> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    state_->held = true;
    state_->lines.rts = state_->lines.dtr = false;
    seenChanges_ = state_->changes;
  }
  ~Line() override {
    std::lock_guard lock(state_->mutex);
    state_->held = false;
    state_->lines.rts = state_->lines.dtr = false;  // as HUPCL drops them
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  bool SetRts(bool high) override {
    std::lock_guard lock(state_->mutex);
    if (high && !state_->lines.rts) ++state_->rtsRises;
    state_->lines.rts = high;
    return true;
  }
  bool SetDtr(bool high) override {
    std::lock_guard lock(state_->mutex);
    state_->lines.dtr = high;
    return true;
  }
  ModemLines Read() override {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
  }
  bool WaitForChange(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(state_->mutex);
    const bool changed =
        state_->changed.wait_for(lock, timeout, [this] { return state_->changes != seenChanges_; });
    seenChanges_ = state_->changes;
    return changed;
  }

 private:
  std::shared_ptr<State> state_;
  int seenChanges_ = 0;
};

SimulatedSerialPorts::SimulatedSerialPorts(std::set<std::string> devices)
    : devices_(std::move(devices)) {}

SimulatedSerialPorts::~SimulatedSerialPorts() = default;

OpenedLine SimulatedSerialPorts::Open(const std::string& device) {
  if (!devices_.contains(device)) return {nullptr, device + ": cannot open: No such file"};
  if (Held()) return {nullptr, device + ": in use by another program"};
  return {std::make_unique<Line>(state_), {}};
}

ModemLines SimulatedSerialPorts::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool SimulatedSerialPorts::Held() const {
  std::lock_guard lock(state_->mutex);
  return state_->held;
}

int SimulatedSerialPorts::RtsRises() const {
  std::lock_guard lock(state_->mutex);
  return state_->rtsRises;
}

void SimulatedSerialPorts::SetDsr(bool high) {
  {
    std::lock_guard lock(state_->mutex);
    state_->lines.dsr = high;
    ++state_->changes;
  }
  state_->changed.notify_all();
}

void SimulatedSerialPorts::SetCts(bool high) {
  {
    std::lock_guard lock(state_->mutex);
    state_->lines.cts = high;
    ++state_->changes;
  }
  state_->changed.notify_all();
}

}  // namespace sonarch
