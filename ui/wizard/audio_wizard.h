#pragma once

#include <QWidget>
#include <memory>
#include <string_view>

#include "ui/common/ui_context.h"
#include "ui/common/window_events.h"
#include "ui/wizard/wizard_pages.h"
#include "ui/wizard/wizard_rules.h"

namespace sonarch {

// Sets the sound card up for the engine: mixer device, input line and its
// boost, sample rate, buffer time, bypass volume, and the input volume, found
// by hand or by the engine's automatic level search.
//
// A top-level window that deletes itself when it closes. It is the engine's
// WizardCheck client for its whole life and its WizardLevel client while a
// level page runs. When it cannot open (no mixer device, or the streams of
// an open audio window cannot be stopped) it has told the operator, closed
// itself already, and IsOpen() is false; showing it then does nothing.
class AudioWizard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::string_view kHelpKeyword = "~Audio Wizard";

  explicit AudioWizard(UiContext& context, QWidget* parent = nullptr);
  ~AudioWizard() override;

  [[nodiscard]] bool IsOpen() const { return !closed_; }
  [[nodiscard]] bool Completed() const { return run_.Completed(); }
  [[nodiscard]] WizardPage Page() const { return pages_->Shown(); }
  void setVisible(bool visible) override;

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Open();
  void Connect();
  [[nodiscard]] bool AudioWindowOpen() const;
  void ReopenMixer();
  void Recentre();
  void RefreshAudioWindows();

  // The device and line lists; false when there is no device.
  [[nodiscard]] bool FillLists();
  void FillLines();
  void ShowBoost();
  void ShowLatency();
  [[nodiscard]] bool TestSampleRate();
  void TakeEntries();
  void RefreshBars();
  void ShowSpeakerVolume(int volume);

  void Next();
  void Advanced();
  void LeaveLevelPage(bool ok, WizardPage page);
  void EndMeasurement();
  void Shutdown();

  void Apply(const WizardSettings& settings);
  // The settings store keeps what the engine now holds.
  void Persist();

  UiContext& context_;
  AudioEngine& engine_;
  std::unique_ptr<WizardPages> pages_;
  WizardRun run_;
  bool closed_ = false;
};

}  // namespace sonarch
