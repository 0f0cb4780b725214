#pragma once

#include <cstddef>
#include <cstdint>

#include "tones/analysis_frame.h"

namespace sonarch {

// Device buffer ring.
inline constexpr int kRingSize = 32;
inline constexpr std::size_t kRingBufferBytes = 4096;
inline constexpr int kMaxPrequeue = 28;

inline constexpr uint32_t kMinSampleRate = 2000;
inline constexpr uint32_t kMaxSampleRate = 48000;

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
