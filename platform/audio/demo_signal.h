#pragma once

#include <cstdint>
#include <vector>

namespace sonarch {

inline constexpr uint32_t kDemoSampleRate = 11025;

// A receiver recording made up in code, about a minute long, that exercises
// every receive feature. The same samples every time:
//   0-31 s   band noise (300-3000 Hz)
//   0-40 s   a steady carrier at 1800 Hz
//   2-30 s   a CW call at 18 WPM on 700 Hz
//  32-35 s   the DTMF digits "73#"
//  40-50 s   silence (the squelch closes)
//  50-60 s   noise again with a faster CW call (25 WPM) on 500 Hz, under a
//            91.5 Hz CTCSS tone
std::vector<int16_t> MakeDemoSignal(uint32_t sampleRate = kDemoSampleRate);

}  // namespace sonarch
