#pragma once

#include <string>

#include "platform/serial/serial_line.h"

namespace sonarch {

// A serial port through termios. Linux raises RTS and DTR when a port opens,
// which would key a transmitter wired to either, so opening drops both at
// once and sets HUPCL: the kernel drops them again when the port closes, even
// when the program dies. The port is not made the controlling terminal and
// is held exclusively (TIOCEXCL, and an flock that also binds root).
class TermiosSerialLine final : public SerialLine {
 public:
  // Opened and held, with HUPCL set, but its modem lines not yet touched.
  // Null with `error` set on failure.
  static std::unique_ptr<TermiosSerialLine> Claim(const std::string& device, std::string& error);
  // Claim, then RTS and DTR low.
  static OpenedLine Open(const std::string& device);

  ~TermiosSerialLine() override;
  TermiosSerialLine(const TermiosSerialLine&) = delete;
  TermiosSerialLine& operator=(const TermiosSerialLine&) = delete;

  bool SetRts(bool high) override;
  bool SetDtr(bool high) override;
  ModemLines Read() override;
  // Polls the lines: TIOCMIWAIT cannot be woken when the port is to close.
  bool WaitForChange(std::chrono::milliseconds timeout) override;

 private:
  explicit TermiosSerialLine(int fd) : fd_(fd) {}
  [[nodiscard]] bool DropRtsAndDtr(std::string& error);

  int fd_;
  bool holdsLines_ = false;  // RTS and DTR were dropped by this line
  ModemLines seen_;
};

// The machine's own serial ports.
class TermiosSerialPorts final : public SerialPorts {
 public:
  OpenedLine Open(const std::string& device) override { return TermiosSerialLine::Open(device); }
};

}  // namespace sonarch
