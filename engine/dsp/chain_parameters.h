#pragma once

#include <array>
#include <cstdint>

namespace sonarch {

// What the operator sets for the receive chain. Flags are bytes, 0 = off;
// frequency limits are bins 0..1023 of the chain's 2048-point blocks (bin
// width = rate / 2048 Hz); the cut levels are the windows' 1..10 steps.
//
// The two reset fields are requests: a window sets one, and the stage that
// uses the state clears it when it takes the reset at the start of its next
// block.
struct ReceiveParameters {
  uint8_t rxAgcOn = 0;
  uint8_t rxEqOn = 0;
  uint8_t autoNotchOn = 0;
  uint8_t autoPeakOn = 0;
  uint8_t lmsOn = 0;
  uint8_t lmsTaps = 24;  // noise-reduction stages, 3..75
  uint8_t lmsDelay = 6;  // decorrelation delay in samples, 1..50
  uint8_t lmsReset = 0;
  uint8_t adaptiveReset = 0;  // auto-notch, auto-peak and the CW pre-filter
  uint8_t squelchOn = 0;
  uint8_t squelchCut = 1;  // 1..10
  uint8_t rejectAboveOn = 0;
  uint16_t rejectAboveBin = 0;
  uint8_t rejectBelowOn = 0;
  uint16_t rejectBelowBin = 0;
  uint8_t bandPass1On = 0;
  uint16_t bandPass1Lo = 0;
  uint16_t bandPass1Hi = 0;
  uint8_t bandPass2On = 0;
  uint16_t bandPass2Lo = 0;
  uint16_t bandPass2Hi = 0;
  uint8_t rejectBandOn = 0;
  uint16_t rejectBandLo = 0;
  uint16_t rejectBandHi = 0;

  // The spectral path costs two transforms; without a filter the block is
  // only analysed and passes as it came.
  [[nodiscard]] bool Filtering() const {
    return rxEqOn || bandPass1On || bandPass2On || rejectBandOn || rejectAboveOn || rejectBelowOn;
  }
};

// What the operator sets for the transmit chain, in the same units.
struct TransmitParameters {
  uint8_t txEqOn = 0;
  std::array<float, 7> txEqGain{1, 1, 1, 1, 1, 1, 1};  // (slider + 0.1) * 10, lowest band first
  uint8_t txAgcOn = 0;
  uint8_t noiseGateOn = 0;
  uint8_t noiseGateCut = 1;  // 1..10
  uint8_t compressorOn = 0;
  uint8_t compressorCut = 1;    // 1..10
  uint8_t compressorRatio = 1;  // 1..10
  uint8_t limiterOn = 0;
  uint8_t limiterCut = 1;       // 1..10
  uint8_t txDynamicsReset = 0;  // a request, as the receive resets are

  [[nodiscard]] bool Filtering() const { return txEqOn != 0; }
};

}  // namespace sonarch
