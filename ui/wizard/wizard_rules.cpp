/*
 * Holds the audio wizard's rules apart from its widgets: the buffer-time limit, conversions
 * between inputVolume, gain level and bar values, the choice of device and line, and WizardRun.
 * WizardRun records the settings found at opening and tracks the current page. Each step first
 * checks that the current page allows it, then updates the page and completed_. Closing then uses
 * completed_ to decide whether the engine's current settings or the opening ones survive.
 */
#include "ui/wizard/wizard_rules.h"

#include <algorithm>

#include "engine/block_geometry.h"

namespace sonarch {

// A typed 9.99 becomes 2.5, and a negative value becomes 0.
float LimitBufferTime(float seconds) {
  return std::clamp(seconds, kMinBufferTime, kMaxBufferTime);
}

std::string BufferTimeTip(uint32_t sampleRate, float bufferTime) {
  return "about " + std::to_string(PlaybackLatencyMs(sampleRate, bufferTime)) +
         " ms from antenna to ear";
}

// Gain 3 gives 19656, and gain 10 gives 65520, which still fits in uint16_t.
uint16_t VolumeOfGain(int gainLevel) {
  return static_cast<uint16_t>(gainLevel * kGainStep);
}

// Integer division truncates: 16383 gives 2, which is below the spin's lowest level, and 65535
// gives 10.
int GainOfVolume(uint16_t inputVolume) {
  return inputVolume / kGainStep;
}

// 655.2 is 65520 / 100, so the volume of gain 10 fills the bar. 65535 gives 100.02, truncated to
// 100; 16383 gives 25.
int GainBarValue(uint16_t inputVolume) {
  return static_cast<int>(inputVolume / 655.2);
}

int LevelBarValue(uint32_t audioLevel) {
  return static_cast<int>(std::min<uint32_t>(audioLevel, 100));
}

// Only an unset volume of 0 is replaced; any other value is kept as it is.
uint16_t VolumeForNext(uint16_t inputVolume) {
  return inputVolume == 0 ? kNextDefaultVolume : inputVolume;
}

std::array<RateDirection, 2> RateSearchDirections(uint32_t rate, uint32_t lastTested) {
  // Going on in the direction of the spin's arrow lands on the next rate the
  // card supports rather than bouncing back to the one it already had.
  using enum RateDirection;
  // If the last rate that passed was 22050 and the operator steps down to 16000, lower rates are
  // tried first, then higher ones.
  if (rate < lastTested) return {kDown, kUp};
  return {kUp, kDown};
}

std::optional<size_t> ChooseDevice(const std::vector<std::string>& devices,
                                   const std::string& mixer) {
  if (devices.empty()) return std::nullopt;
  const auto named = std::find(devices.begin(), devices.end(), mixer);
  // A mixer name that is not in the list falls back to index 0.
  return named == devices.end() ? 0 : static_cast<size_t>(named - devices.begin());
}

std::optional<size_t> ChooseLine(const std::vector<std::string>& lines,
                                 const std::string& mixerLine) {
  // Candidates are tried in this order and the first present one wins. An empty mixerLine is
  // skipped, so it never matches an empty entry.
  for (const std::string& wanted : {mixerLine, std::string("Line-In"), std::string("Microphone")}) {
    const auto found = std::find(lines.begin(), lines.end(), wanted);
    if (!wanted.empty() && found != lines.end()) return static_cast<size_t>(found - lines.begin());
  }
  return std::nullopt;
}

WizardRun::WizardRun(const WizardSettings& found)
    : saved_(found),
      lastTestedRate_(found.sampleRate),
      gainLevel_(GainOfVolume(found.inputVolume)) {}

WizardSettings WizardRun::Opening() const {
  WizardSettings opening = saved_;
  // A stored rate of 0 opens at 11025.
  if (opening.sampleRate == 0) opening.sampleRate = kWizardDefaultRate;
  return opening;
}

bool WizardRun::BoostLineChanged(const std::string& line) {
  // boostLine_ starts empty, so the first call returns true even when the line name is empty.
  if (boostLine_ == line) return false;
  boostLine_ = line;
  return true;
}

std::optional<uint16_t> WizardRun::StartLevelPage(uint16_t inputVolume) {
  if (page_ != WizardPage::kSetup) return std::nullopt;
  const int level = GainOfVolume(inputVolume);
  gainLevel_ = std::clamp(level, kMinGainLevel, kMaxGainLevel);
  completed_ = false;
  page_ = WizardPage::kManualLevel;
  // A volume of 16383 gives level 2, which is clamped to 3, so 19656 is returned. A volume of
  // 33000 gives level 5, is already in range, and is returned unchanged, remainder and all.
  return gainLevel_ == level ? inputVolume : VolumeOfGain(gainLevel_);
}

std::optional<uint16_t> WizardRun::Advanced() {
  if (page_ != WizardPage::kManualLevel) return std::nullopt;
  // At gain 10 the search starts at 10 again, since the level cannot go higher.
  gainLevel_ = std::clamp(gainLevel_ + 1, kMinGainLevel, kMaxGainLevel);
  completed_ = false;
  page_ = WizardPage::kAutoLevel;
  return VolumeOfGain(gainLevel_);
}

uint16_t WizardRun::SetGainLevel(int gainLevel) {
  // Unlike the page steps, this does not check the current page.
  gainLevel_ = std::clamp(gainLevel, kMinGainLevel, kMaxGainLevel);
  return VolumeOfGain(gainLevel_);
}

bool WizardRun::Back() {
  if (page_ != WizardPage::kManualLevel) return false;
  completed_ = false;
  page_ = WizardPage::kSetup;
  return true;
}

bool WizardRun::Skip() {
  if (page_ != WizardPage::kManualLevel) return false;
  // Marking the run completed makes Closing keep the engine's current settings.
  completed_ = true;
  page_ = WizardPage::kDone;
  return true;
}

bool WizardRun::LevelFound() {
  if (page_ != WizardPage::kAutoLevel) return false;
  completed_ = true;
  page_ = WizardPage::kDone;
  return true;
}

bool WizardRun::Cancel() {
  // Cancelling the search clears completed_ but leaves the page as it is. From set-up the answer
  // is yes; from the done and manual pages it is no.
  if (page_ == WizardPage::kAutoLevel) {
    completed_ = false;
    return true;
  }
  return page_ == WizardPage::kSetup;
}

bool WizardRun::Finish() {
  return page_ == WizardPage::kDone;
}

WizardSettings WizardRun::Closing(const WizardSettings& current) const {
  if (completed_) return current;
  WizardSettings restored = saved_;
  // suspendState and restarting describe the engine's state rather than a wizard choice, so they
  // come from current even when the rest is restored.
  restored.sampleRate = lastTestedRate_;
  restored.suspendState = current.suspendState;
  restored.restarting = current.restarting;
  return restored;
}

}  // namespace sonarch
