#include "platform/audio/server_devices.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>

namespace sonarch {

namespace {

// How long one request to the server may take. A local server answers in
// milliseconds; one that has not answered by then is as good as gone.
constexpr std::chrono::seconds kDeadline{2};
constexpr pa_usec_t kDeadlineUsec = 2 * PA_USEC_PER_SEC;

// How long a server that did not answer is left alone.
constexpr std::chrono::seconds kRetryPause{1};

// Audio moved per transfer, and the playback buffer ahead of the speaker: a
// small multiple of it keeps the delay one hears while tuning short; two
// (40 ms) left gaps in the sound on a busy machine, three did not.
constexpr pa_usec_t kTransferUsec = 20 * PA_USEC_PER_MSEC;
constexpr uint32_t kPlaybackTransfers = 3;

void SignalLoop(pa_threaded_mainloop* loop) {
  pa_threaded_mainloop_signal(loop, 0);
}

}  // namespace

// The client library's own thread and its connection to the server. Every
// call into the library is made with the loop locked; the library's
// callbacks run on its thread with the loop locked as well.
class ServerDevices::Connection {
 public:
  explicit Connection(const std::string& clientName)
      : loop_(pa_threaded_mainloop_new()),
        context_(pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName.c_str())) {}
  ~Connection() {
    // The loop's thread ends before the context it serves goes.
    pa_threaded_mainloop_stop(loop_);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  class Lock {
   public:
    explicit Lock(const Connection& connection) : loop_(connection.loop_) {
      pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // Connects without starting a server of its own: a desktop without one
  // plays through the cards instead.
  [[nodiscard]] bool Start() {
    if (pa_threaded_mainloop_start(loop_) < 0) return false;
    const Lock lock(*this);
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    WaitUntil([this] {
      const pa_context_state_t state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
  }

  // With the loop locked.
  [[nodiscard]] bool Ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }
  [[nodiscard]] pa_context* Context() const { return context_; }
  [[nodiscard]] pa_threaded_mainloop* Loop() const { return loop_; }

  // With the loop locked: waits for the library's thread to make `done`
  // true, for at most the deadline. Every callback that changes what `done`
  // looks at signals the loop.
  bool WaitUntil(const std::function<bool()>& done) {
    if (done()) return true;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Wakes this wait when the server says nothing at all.
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + kDeadlineUsec,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* loop) {
          SignalLoop(static_cast<pa_threaded_mainloop*>(loop));
        },
        loop_);
    while (!done() && std::chrono::steady_clock::now() < deadline) pa_threaded_mainloop_wait(loop_);
    if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return done();
  }

  // With the loop locked: waits for a request to complete; one that does not
  // within the deadline is cancelled, so its callback never runs later.
  bool Await(pa_operation* operation) {
    if (operation == nullptr) return false;
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    WaitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
  }

  // With the loop locked: the last failure, as the wave layer reports it.
  [[nodiscard]] WaveStatus Failure() const {
    const int error = pa_context_errno(context_);
    if (error == PA_OK) return {WaveResult::kError, "The sound server did not answer"};
    WaveResult code = WaveResult::kError;
    switch (error) {
      case PA_ERR_NOENTITY:
        code = WaveResult::kBadDevice;
        break;
      case PA_ERR_BUSY:
        code = WaveResult::kAllocated;
        break;
      case PA_ERR_NOTSUPPORTED:
        code = WaveResult::kBadFormat;
        break;
      default:
        break;
    }
    return {code, pa_strerror(error), error};
  }

 private:
  pa_threaded_mainloop* loop_;
  pa_context* context_;
};

namespace {

using Connection = ServerDevices::Connection;

class ServerStream final : public WaveStream {
 public:
  ServerStream(std::shared_ptr<Connection> server, WaveDirection direction,
               const WaveFormat& format, BufferQueue::DoneHandler onDone)
      : server_(std::move(server)),
        direction_(direction),
        spec_{format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.sampleRate, 1},
        silence_(format.bitsPerSample == 8 ? 128 : 0) {
    queue_.SetDoneHandler(std::move(onDone));
  }
  ~ServerStream() override {
    if (stream_ == nullptr) return;
    const Connection::Lock lock(*server_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // A capture stream connects paused; playback plays what is queued at once,
  // like a wave-out device.
  WaveStatus Connect(const std::string& device) {
    const Connection::Lock lock(*server_);
    if (!pa_sample_spec_valid(&spec_))
      return {WaveResult::kBadFormat, "The sound server does not take this format"};
    const bool capture = direction_ == WaveDirection::kCapture;
    stream_ = pa_stream_new(server_->Context(), capture ? "Capture" : "Playback", &spec_, nullptr);
    if (stream_ == nullptr) return server_->Failure();
    pa_stream_set_state_callback(
        stream_,
        [](pa_stream*, void* self) {
          SignalLoop(static_cast<ServerStream*>(self)->server_->Loop());
        },
        this);
    // The server would otherwise move the stream to another device when this
    // one goes, which the operator did not choose.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                       (capture ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
    const auto transfer = static_cast<uint32_t>(pa_usec_to_bytes(kTransferUsec, &spec_));
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes);  // the server's choice for every field
    const char* target = device.empty() ? nullptr : device.c_str();
    int connected = 0;
    if (capture) {
      attributes.fragsize = transfer;
      pa_stream_set_read_callback(stream_, &ServerStream::OnReadable, this);
      connected = pa_stream_connect_record(stream_, target, &attributes, flags);
    } else {
      attributes.tlength = transfer * kPlaybackTransfers;
      attributes.minreq = transfer / 2;
      pa_stream_set_write_callback(stream_, &ServerStream::OnWritable, this);
      connected = pa_stream_connect_playback(stream_, target, &attributes, flags, nullptr, nullptr);
    }
    if (connected < 0) return server_->Failure();
    server_->WaitUntil([this] {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return server_->Failure();
    if (target != nullptr && device != pa_stream_get_device_name(stream_))
      return {WaveResult::kBadDevice, "The sound server connected another device"};
    return {};
  }

  WaveStatus Start() override {
    paused_ = false;
    return direction_ == WaveDirection::kCapture ? Cork(false) : Alive();
  }

  WaveStatus Stop() override {
    if (direction_ == WaveDirection::kPlayback) {
      paused_ = true;
      return {};
    }
    return Cork(true);
  }

  WaveStatus Reset() override {
    const Connection::Lock lock(*server_);
    WaveStatus status = AliveLocked();
    if (status.Ok() && direction_ == WaveDirection::kCapture &&
        !(server_->Await(pa_stream_cork(stream_, 1, nullptr, nullptr)) &&
          server_->Await(pa_stream_flush(stream_, nullptr, nullptr))))
      status = server_->Failure();
    // The library's thread is held off by the lock, so nothing moves audio
    // while the buffers go back.
    queue_.ReturnAll();
    return status;
  }

 private:
  WaveStatus Alive() {
    const Connection::Lock lock(*server_);
    return AliveLocked();
  }

  [[nodiscard]] WaveStatus AliveLocked() const {
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) return {};
    return {WaveResult::kBadDevice, "The sound server lost the device"};
  }

  WaveStatus Cork(bool cork) {
    const Connection::Lock lock(*server_);
    if (WaveStatus status = AliveLocked(); !status.Ok()) return status;
    if (!server_->Await(pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr)))
      return server_->Failure();
    return {};
  }

  static void OnReadable(pa_stream* stream, size_t /*bytes*/, void* self) {
    auto& me = *static_cast<ServerStream*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 &&
           bytes > 0) {
      // A hole (no data) is audio the server lost; it is skipped.
      if (data != nullptr) me.queue_.Fill(static_cast<const uint8_t*>(data), bytes);
      pa_stream_drop(stream);
    }
  }

  static void OnWritable(pa_stream* stream, size_t requested, void* self) {
    auto& me = *static_cast<ServerStream*>(self);
    while (requested > 0) {
      void* data = nullptr;
      size_t bytes = requested;
      if (pa_stream_begin_write(stream, &data, &bytes) < 0 || data == nullptr || bytes == 0) return;
      auto* out = static_cast<uint8_t*>(data);
      const std::size_t produced = me.paused_ ? 0 : me.queue_.Drain(out, bytes);
      std::memset(out + produced, me.silence_, bytes - produced);
      if (pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      requested -= std::min(requested, bytes);
    }
  }

  std::shared_ptr<Connection> server_;
  WaveDirection direction_;
  pa_sample_spec spec_;
  uint8_t silence_;
  pa_stream* stream_ = nullptr;
  std::atomic<bool> paused_{false};
};

void AddSource(pa_context*, const pa_source_info* info, int eol, void* list) {
  if (eol != 0 || info == nullptr) return;
  static_cast<std::vector<ServerDevice>*>(list)->push_back(
      {info->name, info->description != nullptr ? info->description : info->name,
       WaveDirection::kCapture, info->monitor_of_sink != PA_INVALID_INDEX});
}

void AddSink(pa_context*, const pa_sink_info* info, int eol, void* list) {
  if (eol != 0 || info == nullptr) return;
  static_cast<std::vector<ServerDevice>*>(list)->push_back(
      {info->name, info->description != nullptr ? info->description : info->name,
       WaveDirection::kPlayback, false});
}

}  // namespace

ServerDevices::ServerDevices(std::string clientName) : clientName_(std::move(clientName)) {}

ServerDevices::~ServerDevices() = default;

std::shared_ptr<ServerDevices::Connection> ServerDevices::Connect() const {
  const std::lock_guard guard(mutex_);
  if (connection_) {
    const Connection::Lock lock(*connection_);
    if (connection_->Ready()) return connection_;
  }
  connection_.reset();
  const auto now = std::chrono::steady_clock::now();
  if (now < retryAfter_) return nullptr;
  auto fresh = std::make_shared<Connection>(clientName_);
  if (!fresh->Start()) {
    retryAfter_ = now + kRetryPause;
    return nullptr;
  }
  connection_ = fresh;
  return fresh;
}

std::vector<ServerDevice> ServerDevices::List() const {
  std::vector<ServerDevice> devices;
  const std::shared_ptr<Connection> server = Connect();
  if (!server) return devices;
  const Connection::Lock lock(*server);
  // A list cut short by a timeout is still what the server said so far.
  if (server->Await(pa_context_get_source_info_list(server->Context(), &AddSource, &devices)))
    (void)server->Await(pa_context_get_sink_info_list(server->Context(), &AddSink, &devices));
  return devices;
}

std::vector<std::string> ServerDevices::DeviceNames() const {
  std::vector<std::string> names;
  for (ServerDevice& device : List()) names.push_back(std::move(device.name));
  return names;
}

WaveStatus ServerDevices::Open(std::string_view device, WaveDirection direction,
                               const WaveFormat& format, BufferQueue::DoneHandler onDone,
                               std::unique_ptr<WaveStream>& stream) {
  const std::shared_ptr<Connection> server = Connect();
  if (!server) return {WaveResult::kBadDevice, "No sound server answers"};
  if (!device.empty()) {
    const std::vector<ServerDevice> devices = List();
    const bool listed = std::ranges::any_of(devices, [&](const ServerDevice& d) {
      return d.name == device && d.direction == direction;
    });
    if (!listed) {
      return {WaveResult::kBadDevice, direction == WaveDirection::kCapture
                                          ? "The sound server has no such input"
                                          : "The sound server has no such output"};
    }
  }
  auto opened = std::make_unique<ServerStream>(server, direction, format, std::move(onDone));
  WaveStatus status = opened->Connect(std::string(device));
  if (status.Ok()) stream = std::move(opened);
  return status;
}

}  // namespace sonarch
