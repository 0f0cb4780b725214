#include "platform/serial/termios_serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace sonarch {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);

std::string Failure(const std::string& device, const char* what) {
  return device + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<TermiosSerialLine> TermiosSerialLine::Claim(const std::string& device,
                                                            std::string& error) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = Failure(device, "cannot open");
    return nullptr;
  }
  std::unique_ptr<TermiosSerialLine> line(new TermiosSerialLine(fd));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? device + ": in use by another program"
                                 : Failure(device, "cannot lock");
    return nullptr;
  }
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) {
    error = Failure(device, "not a serial port");
    return nullptr;
  }
  settings.c_cflag |= HUPCL | CLOCAL;
  if (::tcsetattr(fd, TCSANOW, &settings) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    error = Failure(device, "cannot set up");
    return nullptr;
  }
  return line;
}

OpenedLine TermiosSerialLine::Open(const std::string& device) {
  OpenedLine opened;
  std::unique_ptr<TermiosSerialLine> line = Claim(device, opened.error);
  if (line && line->DropRtsAndDtr(opened.error)) {
    line->holdsLines_ = true;
    line->seen_ = line->Read();
    opened.line = std::move(line);
  }
  return opened;
}

bool TermiosSerialLine::DropRtsAndDtr(std::string& error) {
  int bits = TIOCM_RTS | TIOCM_DTR;
  if (::ioctl(fd_, TIOCMBIC, &bits) == 0) return true;
  error = errno == ENOTTY || errno == EINVAL
              ? "the port has no modem control lines"
              : std::string("cannot drop RTS and DTR: ") + std::strerror(errno);
  return false;
}

TermiosSerialLine::~TermiosSerialLine() {
  // A port that another program holds is left as it is.
  if (holdsLines_) {
    (void)SetRts(false);
    (void)SetDtr(false);
  }
  ::close(fd_);  // HUPCL drops DTR; the lock goes with the descriptor
}

bool TermiosSerialLine::SetRts(bool high) {
  int bits = TIOCM_RTS;
  return ::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool TermiosSerialLine::SetDtr(bool high) {
  int bits = TIOCM_DTR;
  return ::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

ModemLines TermiosSerialLine::Read() {
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) return seen_;
  return {(bits & TIOCM_RTS) != 0, (bits & TIOCM_DTR) != 0, (bits & TIOCM_DSR) != 0,
          (bits & TIOCM_CTS) != 0};
}

bool TermiosSerialLine::WaitForChange(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const ModemLines now = Read();
    const bool changed = now.dsr != seen_.dsr || now.cts != seen_.cts;
    seen_ = now;
    if (changed) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace sonarch
