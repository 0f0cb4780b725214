#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio_engine.h"

namespace sonarch {

// The settings the audio wizard may change, with the engine state it puts
// back after measuring while another audio window is open.
struct WizardSettings {
  std::string mixer;      // Mixer
  std::string mixerLine;  // MixerLine
  uint32_t mixerLineBoost = 2;
  uint16_t inputVolume = 0;  // InputLevel
  uint32_t sampleRate = 11025;
  int16_t bypassVolumeFactor = 3;
  float bufferTime = 1.5f;
  SuspendState suspendState = SuspendState::kRunning;
  uint8_t restarting = 0;
};

// The sheet's pages, numbered as the operator's help describes them.
enum class WizardPage : uint8_t { kSetup = 1, kAutoLevel = 2, kDone = 3, kManualLevel = 4 };

// Nothing but the two playback buffers the engine always queues: one plays
// while the next capture fills, which leaves the processing a whole buffer.
inline constexpr float kMinBufferTime = 0.0f;
inline constexpr float kMaxBufferTime = 2.5f;
inline constexpr uint16_t kGainStep = 6552;  // inputVolume per gain level
inline constexpr int kMinGainLevel = 3;      // the gain spin's range
inline constexpr int kMaxGainLevel = 10;
inline constexpr uint32_t kWizardDefaultRate = 11025;
inline constexpr uint16_t kNextDefaultVolume = 16383;
inline constexpr int kMaxDeviceEntries = 20;
inline constexpr int kMaxLineEntries = 100;

[[nodiscard]] float LimitBufferTime(float seconds);
// The Buffer Time spin's tip: how long the receiver's audio takes to be heard
// at that buffer time and sample rate.
[[nodiscard]] std::string BufferTimeTip(uint32_t sampleRate, float bufferTime);
[[nodiscard]] uint16_t VolumeOfGain(int gainLevel);
[[nodiscard]] int GainOfVolume(uint16_t inputVolume);
// The bars run 0..100: the gain bar shows inputVolume / 655.2 truncated, the
// level bar the block level, full above 100.
[[nodiscard]] int GainBarValue(uint16_t inputVolume);
[[nodiscard]] int LevelBarValue(uint32_t audioLevel);
// Next fills an unset input volume with a quarter of the range.
[[nodiscard]] uint16_t VolumeForNext(uint16_t inputVolume);

// The two directions in which a refused rate is searched: first the way the
// operator moved away from the last rate that passed, then back.
[[nodiscard]] std::array<RateDirection, 2> RateSearchDirections(uint32_t rate, uint32_t lastTested);

// The device to select: the one named `mixer`, else the first; none when the
// list is empty.
[[nodiscard]] std::optional<size_t> ChooseDevice(const std::vector<std::string>& devices,
                                                 const std::string& mixer);
// The line to select: `mixerLine`, else "Line-In", else "Microphone".
[[nodiscard]] std::optional<size_t> ChooseLine(const std::vector<std::string>& lines,
                                               const std::string& mixerLine);
// How MixerLineBoost shows on the check: 2 ("leave as found") shows as off.
[[nodiscard]] constexpr bool BoostChecked(uint32_t mixerLineBoost) {
  return mixerLineBoost == 1;
}
inline constexpr int kNoBoostControl = 2;

// One run of the wizard: what it found at opening, where it is, and what the
// settings become when it closes. Each step returns false when the page flow
// does not allow it from the current page.
class WizardRun {
 public:
  explicit WizardRun(const WizardSettings& found);

  const WizardSettings& Saved() const { return saved_; }
  // The settings the pages start from.
  [[nodiscard]] WizardSettings Opening() const;

  [[nodiscard]] WizardPage Page() const { return page_; }
  [[nodiscard]] int GainLevel() const { return gainLevel_; }
  [[nodiscard]] bool Completed() const { return completed_; }
  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] uint32_t LastTestedRate() const { return lastTestedRate_; }

  void RatePassed(uint32_t rate) { lastTestedRate_ = rate; }
  // True once per line: the boost check takes the setting only when the line
  // differs from the one it last showed.
  [[nodiscard]] bool BoostLineChanged(const std::string& line);

  // Next has restarted the engine: the manual level page starts at the gain
  // of `inputVolume`. A volume below the spin's lowest level would show a
  // level that is not applied, so the spin's level is applied instead: the
  // result is the volume to apply then, nothing when the page cannot start.
  [[nodiscard]] std::optional<uint16_t> StartLevelPage(uint16_t inputVolume);
  // The automatic search starts one gain level up; returns the new inputVolume.
  [[nodiscard]] std::optional<uint16_t> Advanced();
  [[nodiscard]] uint16_t SetGainLevel(int gainLevel);
  bool Back();
  bool Skip();
  bool LevelFound();
  bool Cancel();
  bool Finish();
  void Fail() { failed_ = true; }

  // The settings to keep when the wizard closes: `current` when completed,
  // else those found at opening with the last rate that passed its test.
  [[nodiscard]] WizardSettings Closing(const WizardSettings& current) const;

 private:
  WizardSettings saved_;
  WizardPage page_ = WizardPage::kSetup;
  uint32_t lastTestedRate_;
  int gainLevel_;
  bool completed_ = false;
  bool failed_ = false;
  std::optional<std::string> boostLine_;
};

}  // namespace sonarch
