#include "platform/audio/portaudio_devices.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace sonarch {

namespace {

WaveStatus StatusOf(PaError error) {
  if (error == paNoError) return {};
  WaveResult code = WaveResult::kError;
  switch (error) {
    case paInvalidSampleRate:
    case paSampleFormatNotSupported:
    case paInvalidChannelCount:
      code = WaveResult::kBadFormat;
      break;
    case paInvalidDevice:
      code = WaveResult::kBadDevice;
      break;
    case paDeviceUnavailable:
      code = WaveResult::kAllocated;
      break;
    default:
      break;
  }
  int32_t hostCode = 0;
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
    hostCode = static_cast<int32_t>(info->errorCode);
    if (hostCode == -EBUSY) code = WaveResult::kAllocated;
    if (info->errorText != nullptr && *info->errorText != '\0')
      return {code, info->errorText, hostCode};
  }
  return {code, Pa_GetErrorText(error), hostCode};
}

// Where a stream opens: a device PortAudio listed, or an ALSA PCM by name.
struct Target {
  PaDeviceIndex index = paNoDevice;
  std::string alsaName;
};

// When PipeWire or PulseAudio holds a card, its PCM is busy; the sound
// server's own ALSA devices reach the same card, and the card's mixer
// controls still apply.
constexpr const char* kServerDevices[] = {"pipewire", "pulse", "default"};

// Opens and closes an ALSA PCM by name to learn whether it can be had: this
// PortAudio aborts the process when a named PCM fails inside its own open.
WaveStatus ProbeAlsaPcm(const std::string& name, WaveDirection direction) {
  snd_pcm_t* pcm = nullptr;
  const int result = snd_pcm_open(
      &pcm, name.c_str(),
      direction == WaveDirection::kCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
      SND_PCM_NONBLOCK);
  if (result == 0) {
    snd_pcm_close(pcm);
    return {};
  }
  const WaveResult code = result == -EBUSY ? WaveResult::kAllocated : WaveResult::kBadDevice;
  return {code, snd_strerror(result), result};
}

PaDeviceIndex FindDevice(std::string_view name, WaveDirection direction) {
  const bool capture = direction == WaveDirection::kCapture;
  if (name.empty()) return capture ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    const int channels = capture ? info->maxInputChannels : info->maxOutputChannels;
    if (channels > 0 && name == info->name) return i;
  }
  return paNoDevice;
}

// Latency asked of a PCM opened by name, which has no listed defaults.
constexpr PaTime kAlsaLatency = 0.05;

class PortAudioStream final : public WaveStream {
 public:
  PortAudioStream(WaveDirection direction, const WaveFormat& format,
                  BufferQueue::DoneHandler onDone)
      : direction_(direction), bytesPerFrame_(format.BytesPerSample()) {
    queue_.SetDoneHandler(std::move(onDone));
    silence_ = format.bitsPerSample == 8 ? 128 : 0;
  }
  ~PortAudioStream() override {
    if (stream_ != nullptr) {
      Pa_AbortStream(stream_);
      Pa_CloseStream(stream_);
    }
  }

  WaveStatus OpenOn(const Target& target, const WaveFormat& format) {
    PaStreamParameters parameters{};
    parameters.channelCount = 1;
    parameters.sampleFormat = format.bitsPerSample == 8 ? paUInt8 : paInt16;
    const bool capture = direction_ == WaveDirection::kCapture;
    PaAlsaStreamInfo alsa;
    if (target.alsaName.empty()) {
      parameters.device = target.index;
      const PaDeviceInfo* info = Pa_GetDeviceInfo(target.index);
      parameters.suggestedLatency =
          capture ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    } else {
      PaAlsa_InitializeStreamInfo(&alsa);
      alsa.deviceString = target.alsaName.c_str();
      parameters.device = paUseHostApiSpecificDeviceSpecification;
      parameters.hostApiSpecificStreamInfo = &alsa;
      parameters.suggestedLatency = kAlsaLatency;
    }
    const PaStreamParameters* in = capture ? &parameters : nullptr;
    const PaStreamParameters* out = capture ? nullptr : &parameters;
    if (const PaError e = Pa_IsFormatSupported(in, out, format.sampleRate);
        e != paFormatIsSupported)
      return StatusOf(e);
    WaveStatus status =
        StatusOf(Pa_OpenStream(&stream_, in, out, format.sampleRate, paFramesPerBufferUnspecified,
                               paNoFlag, &PortAudioStream::Callback, this));
    if (!status.Ok()) {
      stream_ = nullptr;
      return status;
    }
    // Playback plays what is queued as soon as it is open, like a wave-out device.
    if (!capture) status = StatusOf(Pa_StartStream(stream_));
    return status;
  }

  WaveStatus Start() override {
    paused_ = false;
    return EnsureRunning();
  }

  WaveStatus Stop() override {
    if (direction_ == WaveDirection::kPlayback) {
      paused_ = true;
      return {};
    }
    return Pa_IsStreamActive(stream_) == 1 ? StatusOf(Pa_StopStream(stream_)) : WaveStatus{};
  }

  WaveStatus Reset() override {
    if (Pa_IsStreamStopped(stream_) == 0) {
      if (WaveStatus s = StatusOf(Pa_AbortStream(stream_)); !s.Ok()) return s;
    }
    queue_.ReturnAll();
    // A reset playback device keeps accepting buffers; a reset capture device stays stopped.
    return direction_ == WaveDirection::kPlayback ? EnsureRunning() : WaveStatus{};
  }

 private:
  WaveStatus EnsureRunning() {
    if (Pa_IsStreamStopped(stream_) == 1) return StatusOf(Pa_StartStream(stream_));
    return {};
  }

  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/,
                      void* self) {
    auto& stream = *static_cast<PortAudioStream*>(self);
    const std::size_t bytes = frames * stream.bytesPerFrame_;
    if (input != nullptr) stream.queue_.Fill(static_cast<const uint8_t*>(input), bytes);
    if (output != nullptr) {
      auto* out = static_cast<uint8_t*>(output);
      const std::size_t produced = stream.paused_ ? 0 : stream.queue_.Drain(out, bytes);
      std::memset(out + produced, stream.silence_, bytes - produced);
    }
    return paContinue;
  }

  PaStream* stream_ = nullptr;
  WaveDirection direction_;
  std::size_t bytesPerFrame_;
  uint8_t silence_ = 0;
  std::atomic<bool> paused_{false};
};

}  // namespace

namespace {

// ALSA reports on stderr every device of its default configuration that a
// machine lacks while PortAudio lists the devices, and JACK's client says
// "jack server is not running" on every machine without one; those are not
// failures. Real failures come back as results and reach the operator from
// there, so the diagnostics go to the developer's log instead. Both libraries
// take a plain function, hence the one handler kept here.
std::mutex diagnosticsGuard;
PortAudioDevices::Diagnostics diagnosticsHandler;

void Forward(std::string_view line) {
  const std::lock_guard lock(diagnosticsGuard);
  if (diagnosticsHandler) diagnosticsHandler(line);
}

void ForwardAlsa(const char* file, int line, const char* function, int error, const char* format,
                 ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char where[160];
  std::snprintf(where, sizeof where, "ALSA %s:%d (%s): ", file, line, function);
  std::string message = std::string(where) + text;
  if (error != 0) message += std::string(": ") + snd_strerror(error);
  Forward(message);
}

void ForwardJack(const char* text) {
  Forward(std::string("JACK: ") + text);
}

// JACK is PortAudio's dependency, not ours: its hooks are looked up where
// PortAudio loaded it, so a PortAudio built without JACK works the same.
void RouteJackDiagnostics(void (*handler)(const char*)) {
  using SetFunction = void (*)(void (*)(const char*));
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
    if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
      reinterpret_cast<SetFunction>(symbol)(handler);
    }
  }
}

}  // namespace

PortAudioDevices::PortAudioDevices(Diagnostics diagnostics) {
  {
    const std::lock_guard lock(diagnosticsGuard);
    diagnosticsHandler = std::move(diagnostics);
  }
  snd_lib_error_set_handler(&ForwardAlsa);
  RouteJackDiagnostics(&ForwardJack);
  initialised_ = Pa_Initialize() == paNoError;
}

PortAudioDevices::~PortAudioDevices() {
  if (initialised_) Pa_Terminate();
  const std::lock_guard lock(diagnosticsGuard);
  diagnosticsHandler = nullptr;
}

std::vector<std::string> PortAudioDevices::DeviceNames() const {
  std::vector<std::string> names;
  if (!initialised_) return names;
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i)
    names.emplace_back(Pa_GetDeviceInfo(i)->name);
  return names;
}

WaveStatus PortAudioDevices::Open(std::string_view device, WaveDirection direction,
                                  const WaveFormat& format, BufferQueue::DoneHandler onDone,
                                  std::unique_ptr<WaveStream>& stream) {
  if (!initialised_) return {WaveResult::kError, "The audio system could not be initialised"};
  std::vector<Target> targets;
  if (const PaDeviceIndex index = FindDevice(device, direction); index != paNoDevice) {
    targets.push_back({index, {}});
  } else if (device.find(':') != std::string_view::npos) {
    targets.push_back({paNoDevice, std::string(device)});
    for (const char* server : kServerDevices) targets.push_back({paNoDevice, server});
  } else {
    return {WaveResult::kBadDevice, "No such sound device"};
  }
  // Tell the operator why the card itself failed, not why a fallback did.
  WaveStatus first;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Target& target = targets[i];
    WaveStatus status =
        target.alsaName.empty() ? WaveStatus{} : ProbeAlsaPcm(target.alsaName, direction);
    if (status.Ok()) {
      auto opened = std::make_unique<PortAudioStream>(direction, format, onDone);
      status = opened->OpenOn(target, format);
      if (status.Ok()) {
        stream = std::move(opened);
        return status;
      }
    }
    if (i == 0) first = status;
    if (first.code != WaveResult::kAllocated) break;  // only a busy card falls back
  }
  return first;
}

}  // namespace sonarch
