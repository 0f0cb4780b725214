#pragma once

#include <cstddef>
#include <cstdint>

namespace sonarch {

// The spectral engine works on 2048-point blocks; consecutive receive and
// transmit blocks overlap by the length of the fixed filter response.
inline constexpr int kBlockSize = 2048;
inline constexpr int kBins = 1024;        // usable bins 0..1023
inline constexpr int kHistory = 289;      // samples kept from the previous block
inline constexpr int kNewSamples = 1759;  // kBlockSize - kHistory
inline constexpr int kCwBlockSize = 512;  // CW analysis sub-block
inline constexpr int kCwProfileColumns = 150;
inline constexpr uint32_t kCwSampleRate = 44100;  // CW mode always runs the devices at this rate

// Device buffer ring.
inline constexpr int kRingSize = 32;
inline constexpr std::size_t kRingBufferBytes = 4096;
inline constexpr int kMaxPrequeue = 28;

inline constexpr uint32_t kMinSampleRate = 2000;
inline constexpr uint32_t kMaxSampleRate = 48000;

// Width of one bin in Hz; computed as rate / 2 / 1024 like the operator windows do.
inline float BinWidth(uint32_t sampleRate) {
  return static_cast<float>(sampleRate) / 2.0f / static_cast<float>(kBins);
}

// Nearest bin of a frequency: trunc((f + w/2) / w) in single precision, clamped to 0..1023.
int FrequencyToBin(float hz, uint32_t sampleRate);

// Silent playback buffers queued ahead of the first processed block.
// bufferTime is the BufferTime setting in seconds.
int PrequeueCount(uint32_t sampleRate, float bufferTime);

// Milliseconds from a sample's capture to its playback in the receive and
// transmit modes, rounded: each captured buffer is played after the silent
// buffers queued ahead of it at the start, so every sample waits
// prequeueCount buffers of kNewSamples, its own buffer's filling included.
int PlaybackLatencyMs(uint32_t sampleRate, float bufferTime);

// More completed capture buffers than this waiting for processing is an overrun.
inline int OverrunThreshold(int prequeueCount) {
  return (kRingSize - prequeueCount) / 2;
}

}  // namespace sonarch
