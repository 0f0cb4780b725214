#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/catalogue/record.h"

namespace sonarch {

// A named set of processing settings (table PRE, 117 bytes, 39 fields in
// stored order). Receive presets (speechPreset 0) carry the fields up to
// speechPreset, transmit presets the fields from noiseGate on.
struct PresetRecord {
  std::string preset;  // STRING(25), without its padding
  uint8_t agc = 0;
  uint8_t exp = 0;
  uint8_t eq = 0;
  uint8_t autoNotch = 0;
  uint8_t autoPeak = 0;
  uint8_t squelch = 0;
  uint8_t squelchCut = 0;  // 1..10
  uint8_t lms = 0;
  uint8_t lmsLen = 0;    // 3..75
  uint8_t lmsDelay = 0;  // 1..50 samples
  uint8_t lowPass = 0;   // Reject Above
  float lowFreq = 0;     // Hz
  uint8_t highPass = 0;  // Reject Below
  float highFreq = 0;
  uint8_t bandPass1 = 0;
  float bandPassFreq1 = 0;
  float bandPassWidthFreq1 = 0;
  uint8_t bandPass2 = 0;
  float bandPassFreq2 = 0;
  float bandPassWidthFreq2 = 0;
  uint8_t bandReject = 0;
  float rejectFreq = 0;
  float rejectWidthFreq = 0;
  uint8_t decodeDtmf = 0;
  uint8_t decodeCtcss = 0;
  float shiftFreq = 0;
  uint8_t userRecord = 0;
  uint8_t speechPreset = 0;  // 1 transmit, 0 receive
  uint8_t noiseGate = 0;
  uint8_t noiseGateCut = 0;
  uint8_t limiter = 0;
  uint8_t limiterCut = 0;
  uint8_t compressor = 0;
  uint8_t compressorCut = 0;
  uint8_t compressorRatio = 0;
  uint8_t txAgc = 0;
  uint8_t txEq = 0;
  std::array<float, 7> txEqGain{};  // slider values, lowest band first

  // `record` must be of table PRE.
  static PresetRecord FromRecord(const Record& record);
  void ToRecord(Record& record) const;

  bool operator==(const PresetRecord&) const = default;
};

}  // namespace sonarch
