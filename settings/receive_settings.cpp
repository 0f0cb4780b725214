/*
 * Converts the receive filter settings between the operator's Hz and the engine's spectrum bins,
 * and moves them between ReceiveSettings, EngineParameters and PresetRecord. Open seeds the engine
 * and returns matching settings. Enter, StartSpun, WidthSpun and LimitWidth keep a band inside the
 * spectrum while the operator edits it. Apply copies the settings into the engine and settles
 * which adaptive filters may run together. Load and Save pass through BinsFromHz, so the stored Hz
 * are whole bins. Each band's endMemo is reset whenever its start is placed, because AdjustStart
 * measures width changes from that point.
 */
#include "settings/receive_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/block_geometry.h"
#include "engine/dsp/filter_bands.h"

namespace sonarch {

namespace {

// The highest start that still leaves a band one bin below the top of the spectrum.
constexpr int kLastStart = kBins - 2;

// Rounds toward zero and clamps to [-1, kBins], so the int cast cannot overflow. The StartBin and
// WidthBins clamps then bring the result into range.
int Truncate(double bins) {
  if (std::isnan(bins)) return -1;  // a damaged preset's value; any bin would be a guess
  return static_cast<int>(std::clamp(std::trunc(bins), -1.0, double{kBins}));
}

uint16_t StartBin(int bins) {
  return static_cast<uint16_t>(std::clamp(bins, 0, kLastStart));
}

// Keeps at least one bin and ends the band no later than bin kBins - 1. For a start of kLastStart,
// the only width allowed is 1.
uint16_t WidthBins(int bins, uint16_t start) {
  return static_cast<uint16_t>(std::clamp(bins, 1, kBins - 1 - start));
}

struct BandParameters {
  uint8_t EngineParameters::*on;
  uint16_t EngineParameters::*lo;
  uint16_t EngineParameters::*hi;
};
// These rows are indexed by the BandIndex value, so their order must stay pass 1, pass 2, reject,
// the same as in kBandPresets.
constexpr std::array<BandParameters, kBandCount> kBandParameters{{
    {&EngineParameters::bandPass1On, &EngineParameters::bandPass1Lo,
     &EngineParameters::bandPass1Hi},
    {&EngineParameters::bandPass2On, &EngineParameters::bandPass2Lo,
     &EngineParameters::bandPass2Hi},
    {&EngineParameters::rejectBandOn, &EngineParameters::rejectBandLo,
     &EngineParameters::rejectBandHi},
}};

struct BandPreset {
  uint8_t PresetRecord::*on;
  float PresetRecord::*start;
  float PresetRecord::*width;
};
constexpr std::array<BandPreset, kBandCount> kBandPresets{{
    {&PresetRecord::bandPass1, &PresetRecord::bandPassFreq1, &PresetRecord::bandPassWidthFreq1},
    {&PresetRecord::bandPass2, &PresetRecord::bandPassFreq2, &PresetRecord::bandPassWidthFreq2},
    {&PresetRecord::bandReject, &PresetRecord::rejectFreq, &PresetRecord::rejectWidthFreq},
}};

}  // namespace

std::optional<BandIndex> BandOf(FrequencyField field) {
  switch (field) {
    case FrequencyField::kBandPassFreq1:
    case FrequencyField::kBandPassWidthFreq1:
      return BandIndex::kPass1;
    case FrequencyField::kBandPassFreq2:
    case FrequencyField::kBandPassWidthFreq2:
      return BandIndex::kPass2;
    case FrequencyField::kRejectFreq:
    case FrequencyField::kRejectWidthFreq:
      return BandIndex::kReject;
    default:
      return std::nullopt;
  }
}

bool IsWidthField(FrequencyField field) {
  return field == FrequencyField::kBandPassWidthFreq1 ||
         field == FrequencyField::kBandPassWidthFreq2 || field == FrequencyField::kRejectWidthFreq;
}

ReceiveRules::ReceiveRules(uint32_t sampleRate)
    : sampleRate_(sampleRate), binWidth_(sonarch::BinWidth(sampleRate)) {}

ReceiveSettings ReceiveRules::Open(EngineParameters& p) const {
  // allowTx is cleared here as well, so the settings returned below always start with transmit
  // disallowed.
  p.allowTx = p.rxAgcOn = p.rxEqOn = p.autoNotchOn = p.autoPeakOn = p.squelchOn = p.lmsOn = 0;
  p.dtmfDecodeOn = p.ctcssDecodeOn = 0;
  p.rejectAboveOn = p.rejectBelowOn = p.bandPass1On = p.bandPass2On = p.rejectBandOn = 0;
  p.lmsTaps = 24;
  p.lmsDelay = 6;
  // Truncates the Hz to a bin. With a 10 Hz bin, this gives bin 60, a pass band ending at bin 70
  // and a reject band ending at bin 100.
  const auto b600 = static_cast<uint16_t>(600.0f / binWidth_);
  p.rejectAboveBin = b600;
  p.rejectBelowBin = b600;
  const auto passWidth = static_cast<uint16_t>(100.0f / binWidth_);
  const auto rejectWidth = static_cast<uint16_t>(400.0f / binWidth_);
  for (int i = 0; i < kBandCount; ++i) {
    p.*kBandParameters[i].lo = b600;
    p.*kBandParameters[i].hi = static_cast<uint16_t>(
        b600 + (i == static_cast<int>(BandIndex::kReject) ? rejectWidth : passWidth));
  }

  ReceiveSettings l;
  // Reject Below is the high-pass cut-off and Reject Above the low-pass one, so the crossed names
  // here are intended.
  l.highBin = p.rejectBelowBin;
  l.lowBin = p.rejectAboveBin;
  l.highHz = HzOf(l.highBin);
  l.lowHz = HzOf(l.lowBin);
  for (int i = 0; i < kBandCount; ++i) {
    BandSettings& band = l.bands[i];
    band.startBin = p.*kBandParameters[i].lo;
    band.widthBins = static_cast<uint16_t>(p.*kBandParameters[i].hi - band.startBin);
    band.startHz = HzOf(band.startBin);
    band.widthHz = HzOf(band.widthBins);
    ResetMemo(band);
  }
  l.lmsLen = p.lmsTaps;
  l.lmsDelay = p.lmsDelay;
  // The engine's cut value is not set above, so it is clamped into the 1..10 range the settings
  // use.
  l.squelchCut = std::clamp<uint8_t>(p.squelchCut, 1, 10);
  l.allowTx = p.allowTx;
  return l;
}

ApplyOutcome ReceiveRules::Apply(ReceiveSettings& l, EngineParameters& p,
                                 StageChange stages) const {
  ApplyOutcome outcome;
  // The flags are compared before they are overwritten. The caller re-initialises a decoder only
  // when its switch really changed.
  outcome.dtmfSwitched = p.dtmfDecodeOn != l.decodeDtmf;
  outcome.ctcssSwitched = p.ctcssDecodeOn != l.decodeCtcss;
  p.dtmfDecodeOn = l.decodeDtmf;
  p.ctcssDecodeOn = l.decodeCtcss;

  p.rejectAboveOn = l.lowPass;
  p.rejectAboveBin = l.lowBin;
  p.rejectBelowOn = l.highPass;
  p.rejectBelowBin = l.highBin;
  for (int i = 0; i < kBandCount; ++i) {
    const BandSettings& band = l.bands[i];
    p.*kBandParameters[i].lo = band.startBin;
    p.*kBandParameters[i].hi = band.End();
    p.*kBandParameters[i].on = band.on;
  }
  p.squelchOn = l.squelch;
  p.squelchCut = l.squelchCut;
  p.rxAgcOn = l.agc;
  p.rxEqOn = l.eq;

  if (l.allowTx != p.allowTx) {
    p.allowTx = l.allowTx;
    outcome.allowTxSwitchedOff = l.allowTx == 0;
  }

  // Auto Peak excludes Auto Notch and Noise Reduction; the last switched on wins.
  if (l.autoNotch != p.autoNotchOn) {
    if (l.autoNotch) l.autoPeak = 0;
    p.autoPeakOn = l.autoPeak;
    p.autoNotchOn = l.autoNotch;
    // A newly enabled adaptive filter restarts from a reset predictor.
    if (p.autoNotchOn || p.autoPeakOn) p.adaptiveReset = 1;
  }
  if (l.autoPeak != p.autoPeakOn) {
    if (l.autoPeak) {
      l.autoNotch = 0;
      l.lms = 0;
    }
    p.lmsOn = l.lms;
    p.autoNotchOn = l.autoNotch;
    p.autoPeakOn = l.autoPeak;
    if (p.autoNotchOn || p.autoPeakOn) p.adaptiveReset = 1;
  }
  // Returns early so that moving any other control does not reset the LMS filter.
  if (l.lms == p.lmsOn && l.lmsLen == p.lmsTaps && l.lmsDelay == p.lmsDelay) return outcome;
  if (l.lms && !p.lmsOn) l.autoPeak = 0;
  if (l.lmsLen != p.lmsTaps && stages == StageChange::kSetsDelay)
    l.lmsDelay = DelayForStages(l.lmsLen);
  p.autoPeakOn = l.autoPeak;
  p.lmsOn = l.lms;
  p.lmsTaps = l.lmsLen;
  p.lmsDelay = l.lmsDelay;
  if (p.lmsOn) p.lmsReset = 1;
  return outcome;
}

bool ReceiveRules::Enter(ReceiveSettings& l, FrequencyField field, double hz) const {
  const double w = binWidth_;
  // Adding half a bin before truncating rounds to the nearest bin. With a 10 Hz bin, an entry of
  // 1234 Hz gives 1239, which becomes bin 123 and is shown as 1230 Hz.
  double f = hz + w / 2;
  if (field == FrequencyField::kHighFreq) {
    l.highBin = RejectBelowBin(hz, sampleRate_);
    l.highHz = HzOf(l.highBin);
    return false;
  }
  if (field == FrequencyField::kLowFreq) {
    l.lowBin = RejectAboveBin(hz, sampleRate_);
    l.lowHz = HzOf(l.lowBin);
    return false;
  }
  // The cut-off fields have returned above, so BandOf always has a value here.
  BandSettings& band = l.Band(*BandOf(field));
  if (IsWidthField(field)) {
    // A width that would pass the Nyquist frequency takes every remaining bin instead.
    band.widthBins = Nyquist() > band.startHz + f
                         ? WidthBins(Truncate(f / w), band.startBin)
                         : WidthBins(kBins - 1 - band.startBin, band.startBin);
    band.widthHz = HzOf(band.widthBins);
    return false;
  }
  // A start entered at or above Nyquist is moved to the last bin's frequency; StartBin then lowers
  // it to kLastStart.
  if (f >= Nyquist()) f = (kBins - 1) * w;
  band.startBin = StartBin(Truncate(f / w));
  band.startHz = HzOf(band.startBin);
  bool focusWidth = false;
  // The band's current width, added to the new start, may no longer fit. In that case the width is
  // cut, and the caller moves focus to the width entry.
  if (!(f + band.widthHz < Nyquist())) {
    band.widthBins = WidthBins(kBins - 1 - band.startBin, band.startBin);
    band.widthHz = HzOf(band.widthBins);
    focusWidth = true;
  }
  return focusWidth;
}

void ReceiveRules::LimitWidth(BandSettings& band) {
  // Only the bin count is cut here; the caller rewrites the Hz from it.
  if (band.startBin + band.widthBins >= kBins)
    band.widthBins = WidthBins(kBins - 1 - band.startBin, band.startBin);
}

void ReceiveRules::CutoffsFromBins(ReceiveSettings& l) const {
  l.highHz = HzOf(l.highBin);
  l.lowHz = HzOf(l.lowBin);
}

bool ReceiveRules::StartSpun(BandSettings& band) const {
  bool focusWidth = false;
  if (band.startBin + band.widthBins >= kBins) {
    band.widthBins = WidthBins(kBins - 1 - band.startBin, band.startBin);
    band.widthHz = HzOf(band.widthBins);
    focusWidth = true;
  }
  band.startHz = HzOf(band.startBin);
  return focusWidth;
}

bool ReceiveRules::WidthSpun(BandSettings& band) const {
  band.widthHz = HzOf(band.widthBins);
  // Because of the short-circuit, a locked start never calls AdjustStart, so its memo is not reset
  // while the lock is on.
  return !band.startLocked && AdjustStart(band);
}

bool ReceiveRules::AdjustStart(BandSettings& band) const {
  const double w = binWidth_;
  const double end = band.startHz + band.widthHz;
  // Bin multiples carry rounding; a change of exactly two bins must count.
  if (std::fabs(end - band.endMemo) < 2 * w - 1e-6) return false;
  // A wider band moves its start down one bin and a narrower one moves it up, so the centre stays
  // in place.
  const int moved = end <= band.endMemo ? band.startBin + 1 : band.startBin - 1;
  const double start = HzOf(moved);
  bool didMove = false;
  // The move is refused at bin 0, past Nyquist, or beyond kLastStart. The memo is still reset, so
  // the next two bins of change are measured from here.
  if (start > 0 && start + band.widthHz < Nyquist() && moved <= kLastStart) {
    band.startHz = start;
    band.startBin = static_cast<uint16_t>(moved);
    didMove = true;
  }
  ResetMemo(band);
  return didMove;
}

void ReceiveRules::BinsFromHz(ReceiveSettings& l) const {
  const double w = binWidth_;
  // Unlike Enter, this truncates without rounding. The high cut-off stays off bin 0, while the low
  // cut-off may reach kBins.
  l.highBin = static_cast<uint16_t>(std::clamp(Truncate(l.highHz / w), 1, kBins - 1));
  l.lowBin = static_cast<uint16_t>(std::clamp(Truncate(l.lowHz / w), 0, kBins));
  CutoffsFromBins(l);
  for (BandSettings& band : l.bands) {
    band.startBin = StartBin(Truncate(band.startHz / w));
    band.widthBins = WidthBins(Truncate(band.widthHz / w), band.startBin);
    band.startHz = HzOf(band.startBin);
    band.widthHz = HzOf(band.widthBins);
  }
}

void ReceiveRules::Load(ReceiveSettings& l, const PresetRecord& r) const {
  // Sets the local switch only when the preset's switch is on. The return value tells the caller
  // whether to copy that switch's values too.
  auto take = [](uint8_t on, uint8_t& local) {
    if (on) local = 1;
    return on != 0;
  };
  take(r.agc, l.agc);
  take(r.exp, l.expander);
  take(r.eq, l.eq);
  take(r.autoNotch, l.autoNotch);
  take(r.autoPeak, l.autoPeak);
  if (take(r.squelch, l.squelch)) l.squelchCut = std::clamp<uint8_t>(r.squelchCut, 1, 10);
  if (take(r.lms, l.lms)) {
    l.lmsLen = std::clamp<uint8_t>(r.lmsLen, 3, 75);
    l.lmsDelay = std::clamp<uint8_t>(r.lmsDelay, 1, 50);
  }
  if (take(r.lowPass, l.lowPass)) l.lowHz = r.lowFreq;
  if (take(r.highPass, l.highPass)) l.highHz = r.highFreq;
  for (int i = 0; i < kBandCount; ++i) {
    BandSettings& band = l.bands[i];
    if (take(r.*kBandPresets[i].on, band.on)) {
      band.startHz = r.*kBandPresets[i].start;
      band.widthHz = r.*kBandPresets[i].width;
    }
  }
  l.decodeDtmf = r.decodeDtmf;
  l.decodeCtcss = r.decodeCtcss;
  // Snaps the loaded Hz to bins. Resetting the memos afterwards stops the next width spin from
  // comparing against the old end and moving the start.
  BinsFromHz(l);
  for (BandSettings& band : l.bands) ResetMemo(band);
}

void ReceiveRules::Save(ReceiveSettings& l, PresetRecord& r, uint16_t displayStartBin) const {
  // The Hz values are snapped first, so the preset stores exact bin frequencies.
  BinsFromHz(l);
  r.speechPreset = 0;
  r.agc = l.agc;
  r.exp = l.expander;
  r.eq = l.eq;
  r.autoNotch = l.autoNotch;
  r.autoPeak = l.autoPeak;
  r.squelch = l.squelch;
  r.squelchCut = l.squelchCut;
  r.lms = l.lms;
  r.lmsLen = l.lmsLen;
  r.lmsDelay = l.lmsDelay;
  r.lowPass = l.lowPass;
  r.lowFreq = static_cast<float>(l.lowHz);
  r.highPass = l.highPass;
  r.highFreq = static_cast<float>(l.highHz);
  for (int i = 0; i < kBandCount; ++i) {
    const BandSettings& band = l.bands[i];
    r.*kBandPresets[i].on = band.on;
    r.*kBandPresets[i].start = static_cast<float>(band.startHz);
    r.*kBandPresets[i].width = static_cast<float>(band.widthHz);
  }
  r.decodeDtmf = l.decodeDtmf;
  r.decodeCtcss = l.decodeCtcss;
  // For example, displayStartBin 10 at 8000 Hz gives 10 × 8000 / 1024 / 2 = 39.0625.
  r.shiftFreq =
      static_cast<float>(displayStartBin) * static_cast<float>(sampleRate_) / 1024.0f / 2.0f;
}

void ReceiveRules::AllOff(ReceiveSettings& l) {
  for (BandSettings& band : l.bands) band.on = 0;
  using S = ReceiveSettings;
  // These eleven flags and the three band switches make fourteen. allowTx and dvkRepeat are not
  // among them.
  for (uint8_t S::*flag :
       {&S::lowPass, &S::highPass, &S::decodeCtcss, &S::decodeDtmf, &S::lms, &S::squelch,
        &S::autoPeak, &S::autoNotch, &S::expander, &S::eq, &S::agc}) {
    l.*flag = 0;
  }
}

}  // namespace sonarch
