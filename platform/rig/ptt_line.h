#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial/serial_line.h"

namespace sonarch {

// How the transmitter is keyed. The serial methods drive one modem line of a
// port; the others go through Hamlib, which also reads the rig's frequency
// and mode for CAT and a rig server.
enum class PttMethod : uint8_t { kSerialRts, kSerialDtr, kCat, kCm108, kRigServer };

struct PttChoice {
  PttMethod method = PttMethod::kSerialRts;
  std::string device;  // serial port, CAT port or CM108 hidraw device
  int rigModel = 0;    // Hamlib's number, CAT only
  int speed = 0;       // CAT baud rate; 0 leaves the rig's default
  std::string server;  // host:port of a rig server

  bool operator==(const PttChoice&) const = default;
};

// Whether the method can read the rig's frequency and mode.
[[nodiscard]] inline bool ReadsRig(PttMethod method) {
  return method == PttMethod::kCat || method == PttMethod::kRigServer;
}

// Whether a line has been chosen at all.
[[nodiscard]] inline bool Chosen(const PttChoice& choice) {
  switch (choice.method) {
    case PttMethod::kCat:
      return choice.rigModel != 0;
    case PttMethod::kRigServer:
      return !choice.server.empty();
    default:
      return !choice.device.empty();
  }
}

// What the rig itself reports.
struct RigReading {
  double hz = 0;
  std::string mode;  // Hamlib's name: "USB", "CW", "PKTUSB" ...
  bool ptt = false;

  bool operator==(const RigReading&) const = default;
};

// What a watch slice saw.
struct LineNews {
  bool modemChanged = false;          // DSR or CTS moved
  std::string lost;                   // the line failed, and why; it keys no more
  std::optional<RigReading> reading;  // a fresh reading, about twice a second
};

// One keying line, held by one owner. SetPtt is called under EngineLock from
// the processing step, so it never waits on the rig: a line with slow
// commands queues the change and carries it out in Watch, on the monitor's
// thread. Destroying a line leaves the transmitter unkeyed.
class PttLine {
 public:
  virtual ~PttLine() = default;
  // False when the line refused the change.
  [[nodiscard]] virtual bool SetPtt(bool on) = 0;
  // Waits at most `timeout`, doing the line's slow work.
  [[nodiscard]] virtual LineNews Watch(std::chrono::milliseconds timeout) = 0;
};

struct OpenedPtt {
  std::unique_ptr<PttLine> line;
  std::string error;
};

// Opens the line of a choice: the serial methods on `serial`, the others
// through Hamlib.
class PttLines {
 public:
  explicit PttLines(SerialPorts& serial) : serial_(serial) {}
  [[nodiscard]] OpenedPtt Open(const PttChoice& choice);

 private:
  SerialPorts& serial_;
};

}  // namespace sonarch
