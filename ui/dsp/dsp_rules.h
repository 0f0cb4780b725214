#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/catalogue/preset_record.h"
#include "engine/engine_parameters.h"

namespace sonarch {

// The eight frequency entries of the DSP control window.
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

// A pass or reject band as the window holds it: Hz as shown, bins as the
// engine filters by, and the end the automatic start adjustment steers by.
struct BandLocals {
  uint8_t on = 0;
  double startHz = 0;
  double widthHz = 0;
  uint16_t startBin = 0;
  uint16_t widthBins = 1;
  double endMemo = 0;       // startHz + widthHz when the start was last placed
  uint8_t startLocked = 0;  // the lock check box: no automatic start adjustment

  [[nodiscard]] uint16_t End() const { return static_cast<uint16_t>(startBin + widthBins); }
};

// The window's own copy of the receive settings; the engine gets them in
// the apply step. Switches are 0 or 1.
struct DspLocals {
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
  std::array<BandLocals, kBandCount> bands{};

  BandLocals& Band(BandIndex band) { return bands[static_cast<size_t>(band)]; }
  const BandLocals& Band(BandIndex band) const { return bands[static_cast<size_t>(band)]; }
};

// Whether new noise-reduction stages bring a delay of a third of them (the
// operator turned the stages) or keep the delay they came with (a preset).
enum class StageChange : uint8_t { kSetsDelay, kKeepsDelay };

// What the apply step leaves for the window to do outside the engine lock.
struct ApplyOutcome {
  bool dtmfSwitched = false;   // re-initialise the DTMF detector
  bool ctcssSwitched = false;  // re-initialise the CTCSS detector
  bool allowTxSwitchedOff = false;
};

// The DSP control window's rules between the operator's Hz and the engine's
// bins, the apply step, presets and All Off. Plain logic at one sample rate.
class DspRules {
 public:
  explicit DspRules(uint32_t sampleRate);

  [[nodiscard]] float BinWidth() const { return binWidth_; }
  [[nodiscard]] double Nyquist() const { return sampleRate_ / 2.0; }

  // Opening: clears the engine's receive switches, gives its bins their
  // starting values (600 Hz cut-offs and band starts; 100 Hz pass bands, a
  // 400 Hz reject band) and returns the locals taken from it.
  [[nodiscard]] DspLocals Open(EngineParameters& params) const;

  // Copies the locals into the engine; the caller holds the engine lock.
  // The adaptive filters exclude each other, so the locals may change too.
  ApplyOutcome Apply(DspLocals& locals, EngineParameters& params,
                     StageChange stages = StageChange::kSetsDelay) const;

  // An accepted frequency entry, rounded to the nearest bin and rewritten
  // from it. True when a band start pushed the band's width to the end of
  // the spectrum, so the width entry takes the focus.
  bool Enter(DspLocals& locals, FrequencyField field, double hz) const;

  // The value a dropped display text gives an entry; nothing when the text
  // is no frequency or, on a width entry, ends at or below the band's start.
  [[nodiscard]] std::optional<double> Drop(const DspLocals& locals, FrequencyField field,
                                           std::string_view text) const;

  // Spin changes. A new width first ends the band at bin 1023 at most.
  static void LimitWidth(BandLocals& band);
  // After apply: the cut-off entries from their bins.
  void CutoffsFromBins(DspLocals& locals) const;
  // After apply: the start entry from its bin; true when the width was cut
  // to fit and its entry takes the focus.
  bool StartSpun(BandLocals& band) const;
  // After apply: the width entry from its bin, then the automatic start
  // adjustment unless the start is locked. True when the start moved; the
  // window then accepts the start entry again.
  bool WidthSpun(BandLocals& band) const;
  // Keeps a band centred while its width changes: the start moves one bin
  // for every two bins of width.
  bool AdjustStart(BandLocals& band) const;

  // Every Hz value rounded down to its bin and rewritten from it.
  void BinsFromHz(DspLocals& locals) const;

  // Loading is additive: a switch comes from the record only when it is on
  // there, and brings its values with it. The decoders always come.
  void Load(DspLocals& locals, const PresetRecord& preset) const;
  // The window's fields of a receive preset; other fields stay as they are.
  void Save(DspLocals& locals, PresetRecord& preset, uint16_t displayStartBin) const;
  // The fourteen switches off; values stay.
  static void AllOff(DspLocals& locals);

 private:
  double HzOf(int bins) const { return bins * static_cast<double>(binWidth_); }
  void ResetMemo(BandLocals& band) const { band.endMemo = band.startHz + band.widthHz; }

  uint32_t sampleRate_;
  float binWidth_;
};

// The first bin the displays show when the window opens: 2 Hz as bins, less
// half the display's span (halved instead when the span is wider).
uint16_t InitialDisplayStartBin(float binWidth, int displaySpan);

// The band an entry belongs to; nothing for the two cut-offs.
std::optional<BandIndex> BandOf(FrequencyField field);
bool IsWidthField(FrequencyField field);

}  // namespace sonarch
