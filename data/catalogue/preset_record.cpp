#include "data/catalogue/preset_record.h"

#include <string_view>
#include <utility>

namespace sonarch {
namespace {

constexpr std::pair<std::string_view, uint8_t PresetRecord::*> kBytes[] = {
    {"AGC", &PresetRecord::agc},
    {"EXP", &PresetRecord::exp},
    {"EQ", &PresetRecord::eq},
    {"AUTONOTCH", &PresetRecord::autoNotch},
    {"AUTOPEAK", &PresetRecord::autoPeak},
    {"SQUELCH", &PresetRecord::squelch},
    {"SQUELCHCUT", &PresetRecord::squelchCut},
    {"LMS", &PresetRecord::lms},
    {"LMSLEN", &PresetRecord::lmsLen},
    {"LMSDELAY", &PresetRecord::lmsDelay},
    {"LOWPASS", &PresetRecord::lowPass},
    {"HIGHPASS", &PresetRecord::highPass},
    {"BANDPASS1", &PresetRecord::bandPass1},
    {"BANDPASS2", &PresetRecord::bandPass2},
    {"BANDREJECT", &PresetRecord::bandReject},
    {"DECODEDTMF", &PresetRecord::decodeDtmf},
    {"DECODECTCSS", &PresetRecord::decodeCtcss},
    {"USERRECORD", &PresetRecord::userRecord},
    {"SPEECHPRESET", &PresetRecord::speechPreset},
    {"NOISEGATE", &PresetRecord::noiseGate},
    {"NOISEGATECUT", &PresetRecord::noiseGateCut},
    {"LIMITER", &PresetRecord::limiter},
    {"LIMITERCUT", &PresetRecord::limiterCut},
    {"COMPRESSOR", &PresetRecord::compressor},
    {"COMPRESSORCUT", &PresetRecord::compressorCut},
    {"COMPRESSORRATIO", &PresetRecord::compressorRatio},
    {"TXAGC", &PresetRecord::txAgc},
    {"TXEQ", &PresetRecord::txEq},
};

constexpr std::pair<std::string_view, float PresetRecord::*> kReals[] = {
    {"LOWFREQ", &PresetRecord::lowFreq},
    {"HIGHFREQ", &PresetRecord::highFreq},
    {"BANDPASSFREQ1", &PresetRecord::bandPassFreq1},
    {"BANDPASSWIDTHFREQ1", &PresetRecord::bandPassWidthFreq1},
    {"BANDPASSFREQ2", &PresetRecord::bandPassFreq2},
    {"BANDPASSWIDTHFREQ2", &PresetRecord::bandPassWidthFreq2},
    {"REJECTFREQ", &PresetRecord::rejectFreq},
    {"REJECTWIDTHFREQ", &PresetRecord::rejectWidthFreq},
    {"SHIFTFREQ", &PresetRecord::shiftFreq},
};

std::string GainField(size_t band) {
  return "TXEQGAIN_" + std::to_string(band + 1);
}

}  // namespace

PresetRecord PresetRecord::FromRecord(const Record& record) {
  PresetRecord preset;
  preset.preset = record.Text("PRESET");
  for (const auto& [field, member] : kBytes) {
    preset.*member = static_cast<uint8_t>(record.Integer(field));
  }
  for (const auto& [field, member] : kReals) {
    preset.*member = static_cast<float>(record.Real(field));
  }
  for (size_t band = 0; band < preset.txEqGain.size(); ++band) {
    preset.txEqGain[band] = static_cast<float>(record.Real(GainField(band)));
  }
  return preset;
}

void PresetRecord::ToRecord(Record& record) const {
  record.Set("PRESET", preset);
  for (const auto& [field, member] : kBytes) record.Set(field, int64_t{this->*member});
  for (const auto& [field, member] : kReals) record.Set(field, double{this->*member});
  for (size_t band = 0; band < txEqGain.size(); ++band) {
    record.Set(GainField(band), double{txEqGain[band]});
  }
}

}  // namespace sonarch
