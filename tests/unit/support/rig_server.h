#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sonarch::test_support {

// Hamlib's rig server on a free local port, serving its dummy rig keyed by
// command (the dummy names no PTT of its own), and Hamlib's own command-line
// client to look at that rig from outside.
class RigServer {
 public:
  RigServer() : port_(FreePort()) {
    const std::string port = std::to_string(port_);
    std::vector<std::string> args = {"rigctld", "-m",        "1",  "-P", "RIG",
                                     "-T",      "127.0.0.1", "-t", port};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "rigctld", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pid_ > 0 && !Listening() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~RigServer() { Kill(); }
  RigServer(const RigServer&) = delete;
  RigServer& operator=(const RigServer&) = delete;

  [[nodiscard]] bool Running() const { return pid_ > 0 && Listening(); }
  [[nodiscard]] std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // rigctl's answer to `command` ("F 14074000", "t"), without the line end.
  [[nodiscard]] std::string Ask(const std::string& command) const {
    const std::string line = "rigctl -m 2 -r " + Address() + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
      std::array<char, 256> buffer{};
      while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
      ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }
  [[nodiscard]] bool Listening() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return up;
  }

  int port_;
  pid_t pid_ = -1;
};

}  // namespace sonarch::test_support
