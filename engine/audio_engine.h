#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "engine/auto_reset_event.h"
#include "engine/block_geometry.h"
#include "engine/client_slots.h"
#include "engine/cw_receiver.h"
#include "engine/dsp/cw_analysis_chain.h"
#include "engine/dsp/rate_converter.h"
#include "engine/dsp/receive_chain.h"
#include "engine/dsp/squelch.h"
#include "engine/dsp/transforms.h"
#include "engine/dsp/transmit_chain.h"
#include "engine/engine_access.h"
#include "engine/engine_error.h"
#include "engine/engine_host.h"
#include "engine/engine_parameters.h"
#include "engine/engine_results.h"
#include "engine/mixer_control.h"
#include "engine/wave_files.h"
#include "platform/audio/wave_device.h"
#include "platform/mixer/mixer_devices.h"
#include "tones/ctcss_detector.h"
#include "tones/dtmf_detector.h"

namespace sonarch {

// What StartStreams does with the devices.
enum class StreamStart : uint8_t {
  kResume,  // reopen and start them after a kStop, if that stop is still in force
  kStop,    // close both and hold the processing step until they start again
  kReopen,  // (re)open and start them
};

inline constexpr std::string_view kUnsupportedRateMessage =
    "Sound card drivers cannot support selected sample rate";

enum class RateDirection : int8_t { kDown = -1, kUp = +1 };

// The one audio engine of the program: the capture and playback streams, the
// ring of device buffers, the processing thread and the processing step, which
// feeds the mode's chain (receive, transmit or Morse analysis) and takes its
// output to the speakers, the files, the displays and the tone decoders.
//
// Windows reach its parameters, settings and results only through `Edit()`,
// which holds EngineLock; the processing thread holds the same lock for each
// batch of blocks. The engine never calls into a window: it posts numbered
// events to its client slots.
//
// EngineLock is recursive because the engine's operations nest: SetSuspend,
// for one, runs from a window and from the processing step, which already
// holds the lock.
class AudioEngine {
 public:
  AudioEngine(WaveDevices& devices, MixerDevices& mixers, ClientSlots& clients, EngineHost& host);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // The engine's state under EngineLock, held while the result lives.
  [[nodiscard]] EngineAccess Edit() { return EngineAccess(*this); }
  // Thread-safe on its own: the processing thread asks it before every batch.
  EngineError& Error() { return error_; }
  // The sound cards the engine plays through, and the card of the chosen
  // mixer: players of their own (the clips, the keyer's sidetone) open their
  // streams there.
  [[nodiscard]] WaveDevices& Devices() { return devices_; }
  [[nodiscard]] std::string SoundCard();
  // The audio wizard's automatic level switch.
  void SetAutoLevel(bool on) { autoLevelOn_ = on; }
  // The Morse decoder the CW mode feeds; null when no CW window is open.
  void SetCwReceiver(CwReceiver* receiver);
  // The transmitter keying line, switched when the marked playback buffer has played.
  void SetKeyingLine(std::function<void(bool on)> keying) { keying_ = std::move(keying); }

  // Mutes and volumes for the registered clients; windows call it after they
  // fill or clear a client slot.
  void ApplyAudioRouting();
  // The Morse keyer's state (3 = keying) changes the routing in the CW mode.
  void SetKeyerState(uint8_t state);

  // A window switched a tone decoder on: start it afresh and clear the readout.
  void InitDtmf();
  void InitCtcss();

  bool InitEngine();
  bool StartStreams(StreamStart start);
  void SetSuspend(SuspendState state);
  bool RestartForWizard();
  void ShutdownEngine();
  // Whether both devices open at `rate`, in some capture width and
  // notification, which the settings then take. True, without opening
  // anything, while a device is open.
  [[nodiscard]] bool TestSampleRate(uint32_t rate);
  // The first rate from `from` (held within the card's range) that both
  // devices accept, stepping one hertz in `direction`; the settings take it.
  // 0, with the error recorded, when none does. While a device is open, the
  // rate the engine runs at.
  [[nodiscard]] uint32_t SearchSampleRate(uint32_t from, RateDirection direction);

  // The file-driven step, from the frame's idle callback.
  void PumpFileInput();

  [[nodiscard]] bool Running() const { return thread_.joinable(); }
  [[nodiscard]] int PrequeueCount() const { return prequeueCount_; }
  [[nodiscard]] int OverrunThreshold() const { return overrunThreshold_; }
  [[nodiscard]] std::size_t CaptureBufferBytes() const { return captureBytes_; }
  [[nodiscard]] std::size_t PlaybackBufferBytes() const { return playbackBytes_; }
  // Marks the playback buffer queued last; the keying line switches when it has played.
  void MarkLastPlayback();
  // Switches transmit mode, the keying line following once the audio queued
  // so far has played: a change whose marked buffer has played but that no
  // step has applied yet is applied first. Posts kEventTxOn or kEventTxOff to
  // the DSP and speech windows.
  void SetTransmitMode(bool on);

  // The wave files. Each takes EngineLock.
  void ResetDspFiles();
  void StartRecording();
  void StopRecordingAtInput();
  void StopRecording();
  // Record switched off during file input: the output closes, the input plays on.
  void CloseDspOutput();
  // Timed recording: the recording window's switch, and the time of day the
  // frame keeps current (same unit as the start and stop settings).
  void SetTimedRecording(bool on) { timedRecOn_ = on; }
  void SetTimeOfDay(uint32_t now) { timeOfDay_ = now; }
  // New window times, looked at from the next block on.
  void SetRecordTimes(uint32_t start, uint32_t stop);
  // The recording window's size limit in bytes, header included.
  void SetMaxRecordBytes(uint64_t bytes);

 private:
  friend class EngineAccess;

  bool ProcessStep();
  void UpdateDisplays();
  bool Has(Client client) const { return clients_.IsFilled(client); }
  bool HasStreamClient() const;
  RoutingState Routing() const;
  // The sound card the streams open: the card of the chosen mixer.
  std::string ChooseWaveDevice();
  // Opens and closes a playback and a capture stream at `rate`; on success
  // the settings take the capture width and notification that worked.
  bool DevicesAccept(uint32_t rate, WaveStatus& failure);
  // The capture and playback buffer lengths for the clients now present.
  void SizeBuffers();
  uint32_t DeviceRate() const { return settings_.sampleRate; }
  // The rate the mode's chain works at, which file input is brought to.
  uint32_t ChainRate() const;
  void RecordError(ErrorKind kind, std::string_view text, const WaveStatus& status = {});
  void PostEngineError();
  // The key the marked buffer asked for, once it has played.
  void ApplyPlayedKey();
  // Unkeys the transmitter when the audio stops or fails.
  void DropKey();

  WaveStatus OpenDevice(WaveDirection direction, const WaveFormat& format,
                        const BufferQueue::DoneHandler& onDone,
                        std::unique_ptr<WaveStream>& stream);
  bool OpenCapture();
  bool OpenPlayback();
  bool StartPlayback();
  bool StartCapture();
  void CloseCapture();
  void ClosePlayback();
  void ResetBlockState();
  void QueueSilence(int count);
  void StopThread();
  void ThreadMain(std::promise<void>& started);

  // Processing step pieces.
  WaveBuffer* FindCompletedCapture();
  void GiveBack(WaveBuffer& capture);
  void ConvertCapture(const WaveBuffer& capture, float* target, int count) const;
  WaveBuffer* NextFreePlayback();
  std::span<const int16_t> ConvertPlayback(WaveBuffer& buffer, const float* samples, int count);
  void QueuePlayback(WaveBuffer& buffer);
  // The capture buffer's (or the input file's) new samples into captured_.
  void ReadNewSamples(WaveBuffer& capture);
  // The AGC's average goes with the station from one chain to the other.
  void FollowDirection(bool transmit);
  void WriteBlock();
  void WriteRecorderBlock(bool record);
  void Overrun();
  bool ModeWizardLevel(WaveBuffer& capture);
  bool ModeCw(WaveBuffer& capture);
  // The Morse analysis of the block of new samples in captured_.
  void AnalyseCw();
  bool ModeDsp(WaveBuffer& capture);
  bool ModeRecord(WaveBuffer& capture);
  // Analyses RE/IM, fills binLevel[0, length/2) and returns its maximum.
  uint32_t Analyze(int length);
  void FinishInputFile();
  void CloseWaveFiles();
  // Acts on what a wave-file operation asks of the engine.
  void Handle(const WaveFileNotice& notice);
  bool RecordGateOpen();
  // firstNew: the block's samples before it repeat the previous block's last.
  void DetectTones(std::size_t firstNew);

  WaveDevices& devices_;
  ClientSlots& clients_;
  EngineHost& host_;
  std::recursive_mutex lock_;
  EngineParameters params_;
  EngineSettings settings_;
  EngineResults results_;
  EngineError error_;
  WaveFiles files_{error_};
  MixerSettings mixerSettings_;
  MixerControl mixer_;
  std::atomic<uint8_t> keyerState_{0};
  std::string device_;
  std::function<void(bool)> keying_;

  // The chains and the work buffers of the processing step, all allocated
  // with the engine. The wizard's and the recorder's level analysis takes a
  // whole block in re_ and the imaginary half in outBlock_.
  ReceiveChain receive_{settings_.sampleRate};
  TransmitChain transmit_{settings_.sampleRate};
  CwAnalysisChain cw_;
  // The CW mode's capture, from the card's rate to the analysis rate; made
  // when the capture starts.
  std::unique_ptr<RateConverter> cwInput_;
  std::array<float, kBlockSize> deviceBlock_{};
  bool transmitting_ = false;  // the chain that ran last
  std::array<float, kNewSamples> captured_{};
  std::array<float, kNewSamples> processed_{};
  Transforms transforms_;
  alignas(64) std::array<float, kBlockSize> re_{};
  alignas(64) std::array<float, kBlockSize> outBlock_{};
  Squelch recordSquelch_;
  DtmfDetector dtmf_;
  CtcssDetector ctcss_;
  CwReceiver* cwReceiver_ = nullptr;

  // The device buffer ring, allocated with the engine and kept for its life.
  std::array<std::array<uint8_t, kRingBufferBytes>, kRingSize> captureData_{};
  std::array<std::array<uint8_t, kRingBufferBytes>, kRingSize> playbackData_{};
  std::array<WaveBuffer, kRingSize> capture_;
  std::array<WaveBuffer, kRingSize> playback_;
  std::size_t captureBytes_ = 2 * kNewSamples;
  std::size_t playbackBytes_ = 2 * kNewSamples;
  int captureIndex_ = 0;
  int playbackIndex_ = 0;
  int completedCount_ = 0;
  int prequeueCount_ = 0;
  int overrunThreshold_ = 0;

  std::unique_ptr<WaveStream> captureStream_;
  std::unique_ptr<WaveStream> playbackStream_;
  std::atomic<bool> captureOpen_{false};
  std::atomic<bool> captureStarted_{false};
  std::atomic<bool> playbackOpen_{false};
  std::atomic<bool> playbackStarted_{false};
  std::atomic<bool> stopRequested_{true};  // not running until InitEngine
  std::atomic<bool> outputStopped_{false};
  std::atomic<WaveBuffer*> markerHeader_{nullptr};
  std::atomic<bool> markerDone_{false};

  int displayCountdown_ = 0;
  uint16_t goodBlocks_ = 0;
  uint16_t badBlocks_ = 0;
  std::atomic<bool> autoLevelOn_{false};
  std::atomic<bool> timedRecOn_{false};
  std::atomic<uint32_t> timeOfDay_{0};
  bool inTimeWindow_ = false;
  int timedCountdown_ = 0;  // blocks until the time window is looked at again

  AutoResetEvent dataEvent_;
  std::thread thread_;
};

}  // namespace sonarch
