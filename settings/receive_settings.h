#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "data/catalogue/preset_record.h"
#include "engine/engine_parameters.h"

namespace sonarch {

// The eight frequencies of the receive filters, as the DSP control window
// has an entry for each and radio-batch a switch.
enum class FrequencyField : uint8_t {
  kHighFreq,  // Reject Below cutoff
  kLowFreq,   // Reject Above cutoff
  kBandPassFreq1,
  kBandPassWidthFreq1,
  kBandPassFreq2,
  kBandPassWidthFreq2,
  kRejectFreq,
  kRejectWidthFreq,
};

enum class BandIndex : uint8_t { kPass1, kPass2, kReject };
inline constexpr int kBandCount = 3;

// A pass or reject band: Hz as the operator gives them, bins as the engine
// filters by, and the end the automatic start adjustment steers by.
struct BandSettings {
  uint8_t on = 0;
  double startHz = 0;
  double widthHz = 0;
  uint16_t startBin = 0;
  uint16_t widthBins = 1;
  double endMemo = 0;       // startHz + widthHz when the start was last placed
  uint8_t startLocked = 0;  // the lock check box: no automatic start adjustment

  [[nodiscard]] uint16_t End() const { return static_cast<uint16_t>(startBin + widthBins); }
};

// The receive settings as the operator sets them; the engine gets them in
// the apply step. The DSP control window keeps its own copy. Switches are 0 or 1.
struct ReceiveSettings {
  uint8_t agc = 0;
  uint8_t expander = 0;  // no control; carried by presets
  uint8_t eq = 0;
  uint8_t autoNotch = 0;
  uint8_t autoPeak = 0;
  uint8_t squelch = 0;
  uint8_t squelchCut = 1;
  uint8_t lms = 0;
  uint8_t lmsLen = 24;
  uint8_t lmsDelay = 6;
  uint8_t decodeDtmf = 0;
  uint8_t decodeCtcss = 0;
  uint8_t allowTx = 0;
  uint8_t dvkRepeat = 0;
  uint8_t highPass = 0;  // Reject Below
  double highHz = 0;
  uint16_t highBin = 1;
  uint8_t lowPass = 0;  // Reject Above
  double lowHz = 0;
  uint16_t lowBin = 1024;
  std::array<BandSettings, kBandCount> bands{};

  BandSettings& Band(BandIndex band) { return bands[static_cast<size_t>(band)]; }
  const BandSettings& Band(BandIndex band) const { return bands[static_cast<size_t>(band)]; }
};

// Whether new noise-reduction stages bring a delay of a third of them (the
// operator turned the stages) or keep the delay they came with (a preset).
enum class StageChange : uint8_t { kSetsDelay, kKeepsDelay };

// What the apply step leaves for the caller to do outside the engine lock.
struct ApplyOutcome {
  bool dtmfSwitched = false;   // re-initialise the DTMF detector
  bool ctcssSwitched = false;  // re-initialise the CTCSS detector
  bool allowTxSwitchedOff = false;
};

// The rules between the operator's Hz and the engine's bins, the apply step,
// presets and All Off, shared by the DSP control window and radio-batch.
// Plain logic at one sample rate.
class ReceiveRules {
 public:
  explicit ReceiveRules(uint32_t sampleRate);

  [[nodiscard]] float BinWidth() const { return binWidth_; }
  [[nodiscard]] double Nyquist() const { return sampleRate_ / 2.0; }

  // Opening: clears the engine's receive switches, gives its bins their
  // starting values (600 Hz cut-offs and band starts; 100 Hz pass bands, a
  // 400 Hz reject band) and returns the settings taken from it.
  [[nodiscard]] ReceiveSettings Open(EngineParameters& params) const;

  // Copies the settings into the engine; the caller holds the engine lock.
  // The adaptive filters exclude each other, so the settings may change too.
  ApplyOutcome Apply(ReceiveSettings& settings, EngineParameters& params,
                     StageChange stages = StageChange::kSetsDelay) const;

  // An accepted frequency entry, rounded to the nearest bin and rewritten
  // from it. True when a band start pushed the band's width to the end of
  // the spectrum, so the width entry takes the focus.
  bool Enter(ReceiveSettings& settings, FrequencyField field, double hz) const;

  // Spin changes. A new width first ends the band at bin 1023 at most.
  static void LimitWidth(BandSettings& band);
  // After apply: the cut-off entries from their bins.
  void CutoffsFromBins(ReceiveSettings& settings) const;
  // After apply: the start entry from its bin; true when the width was cut
  // to fit and its entry takes the focus.
  bool StartSpun(BandSettings& band) const;
  // After apply: the width entry from its bin, then the automatic start
  // adjustment unless the start is locked. True when the start moved; the
  // window then accepts the start entry again.
  bool WidthSpun(BandSettings& band) const;
  // Keeps a band centred while its width changes: the start moves one bin
  // for every two bins of width.
  bool AdjustStart(BandSettings& band) const;

  // Every Hz value rounded down to its bin and rewritten from it.
  void BinsFromHz(ReceiveSettings& settings) const;

  // Loading is additive: a switch comes from the record only when it is on
  // there, and brings its values with it. The decoders always come.
  void Load(ReceiveSettings& settings, const PresetRecord& preset) const;
  // The receive fields of a preset; other fields stay as they are.
  void Save(ReceiveSettings& settings, PresetRecord& preset, uint16_t displayStartBin) const;
  // The fourteen switches off; values stay.
  static void AllOff(ReceiveSettings& settings);

 private:
  double HzOf(int bins) const { return bins * static_cast<double>(binWidth_); }
  void ResetMemo(BandSettings& band) const { band.endMemo = band.startHz + band.widthHz; }

  uint32_t sampleRate_;
  float binWidth_;
};

// The band a frequency belongs to; nothing for the two cut-offs.
std::optional<BandIndex> BandOf(FrequencyField field);
bool IsWidthField(FrequencyField field);

}  // namespace sonarch
