#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace sonarch {

// The modem lines of a serial port as the port reads them.
struct ModemLines {
  bool rts = false;
  bool dtr = false;
  bool dsr = false;
  bool cts = false;
};

// One serial port held for keying a transmitter: the program drives RTS or
// DTR, whichever the interface is wired to, and watches DSR and CTS. An open
// line has RTS and DTR low.
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // False when the port refused the change.
  [[nodiscard]] virtual bool SetRts(bool high) = 0;
  [[nodiscard]] virtual bool SetDtr(bool high) = 0;
  [[nodiscard]] virtual ModemLines Read() = 0;
  // Waits at most `timeout` for DSR or CTS to change; true when one did.
  [[nodiscard]] virtual bool WaitForChange(std::chrono::milliseconds timeout) = 0;
};

// The result of opening a port: the line, or why it could not be opened.
struct OpenedLine {
  std::unique_ptr<SerialLine> line;
  std::string error;
};

// Opens serial ports by device path, each for one holder at a time.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  [[nodiscard]] virtual OpenedLine Open(const std::string& device) = 0;
};

}  // namespace sonarch
