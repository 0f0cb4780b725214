#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/wave_device.h"

namespace sonarch {

struct ServerDevice {
  std::string name;         // the server's own name, as `pactl list short sources` shows it
  std::string description;  // what the operator reads; a monitor's says "Monitor of ..."
  WaveDirection direction;  // capture: a source; playback: a sink
  bool monitor = false;     // a source that hears what one of the sinks plays
  bool operator==(const ServerDevice&) const = default;
};

// The inputs and outputs of the desktop's sound server, through its client
// library (PulseAudio, or PipeWire through pipewire-pulse: both speak it). A
// stream goes to exactly the device it names, and stays there: a name the
// server does not know is refused, never replaced by the default. Streams move
// audio on the client library's own thread, which only copies between the
// server and the queued buffers.
class ServerDevices final : public WaveDevices {
 public:
  // `clientName` is how the server's own mixers show the program's streams.
  explicit ServerDevices(std::string clientName);
  ~ServerDevices() override;
  ServerDevices(const ServerDevices&) = delete;
  ServerDevices& operator=(const ServerDevices&) = delete;

  // Every source, then every sink, as the server lists them now; empty when
  // no server answers.
  [[nodiscard]] std::vector<ServerDevice> List() const;
  [[nodiscard]] std::vector<std::string> DeviceNames() const override;
  // An empty `device` is the server's default source or sink.
  WaveStatus Open(std::string_view device, WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone, std::unique_ptr<WaveStream>& stream) override;

  class Connection;

 private:
  // The connection to the server, made afresh when the last one was lost
  // (the server restarted); null when no server answers. A server that did
  // not answer is asked again only after a pause: callers that open devices
  // in a loop would otherwise start a client thread for every attempt.
  std::shared_ptr<Connection> Connect() const;

  std::string clientName_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<Connection> connection_;
  mutable std::chrono::steady_clock::time_point retryAfter_;
};

}  // namespace sonarch
