#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "ui/common/dialog_units.h"
#include "ui/common/ui_context.h"
#include "ui/dsp/transmit_control.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace sonarch {

// RecordCtrlWindow, "Audio Recording": records the raw receiver audio into a
// wave file, gated by the squelch and a time window, within a size limit.
// While open it is the engine's Recorder client and the engine runs its
// record mode.
//
// Opening closes the other audio windows, registers and posts kEventRecorderOpened to the
// main frame (which starts the engine); closing shuts the engine down and
// posts kEventRecorderClosed.
class RecordCtrlWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Audio Recording Window";
  // Dialog units.
  static constexpr int kWidth = 198;
  static constexpr int kHeight = 188;

  // The bytes free on the drive of a file; nothing when it cannot be told.
  using FreeSpace = std::function<std::optional<uint64_t>(const std::filesystem::path&)>;

  RecordCtrlWindow(UiContext& context, QWidget* parent = nullptr, FreeSpace freeSpace = {});
  ~RecordCtrlWindow() override;

  // The transmit side that sends the recording; without one, nothing is sent.
  void SetTransmitControl(TransmitControl* transmit);
  // Ctrl+F2..Ctrl+F10 (625..633), also when the frame forwards them.
  void FunctionKey(int keyCode);
  // Centred horizontally in the frame.
  void Recentre();

 signals:
  void helpRequested(const QString& keyword);
  // A line for the frame's status bar: why a recording ended on its own.
  void statusNote(const QString& text);

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Layout.
  void BuildControls();
  QWidget* AddGroup(const char* name, int x, int y, int width, int height, const char* tip);
  QCheckBox* AddCheck(QWidget* parent, const char* name, int x, int y, const char* text,
                      const char* tip);
  QSpinBox* AddSpin(QWidget* parent, const char* name, int x, int y, int width, int low, int high,
                    const char* tip);
  QLineEdit* AddShown(const char* name, int x, int y, int width, const char* tip);
  QPushButton* AddButton(const char* name, int x, int y, const char* tip);
  void AddPrompt(QWidget* parent, const char* text, int x, int y, int width);
  void Place(QWidget* control, QWidget* parent, int x, int y, int width, int height);

  // Opening and closing.
  void OpenValues();
  void Shutdown();
  [[nodiscard]] QWidget* Frame() const;
  void PostToFrame(int number);
  [[nodiscard]] bool WizardLevelOpen() const;

  // The controls.
  void ConnectControls();
  void TakePendingEntries();
  // Normalises the file name and caps the size limit by the free space;
  // false when the name cannot be stored (the operator was shown why).
  bool NormaliseFileAndLimit();
  void ShowFreeSpace(std::optional<uint64_t> freeBytes);
  void TimeWindowChanged();
  void CheckTimeWindow();
  void LiveChanged();
  void ApplyLive();
  void SelectFile();
  void Playback();
  void Record();
  void Stop();
  void PinSizeLimit(bool pinned);

  // Engine events.
  void ShowProgress();
  void RecordingEnded(uint8_t parameter);
  void ShowLevel();
  [[nodiscard]] std::filesystem::path RecordFile() const;

  UiContext& context_;
  DialogUnits units_;
  FreeSpace freeSpace_;
  NoTransmit noTransmit_;
  TransmitControl* transmit_ = &noTransmit_;

  QLineEdit* outWave_ = nullptr;
  QPushButton* fileSelect_ = nullptr;
  QPushButton* playback_ = nullptr;
  QSpinBox* fileMax_ = nullptr;
  QLineEdit* currentSize_ = nullptr;
  QCheckBox* recordTime_ = nullptr;
  QSpinBox* startTime_ = nullptr;
  QSpinBox* stopTime_ = nullptr;
  QCheckBox* squelch_ = nullptr;
  QSpinBox* squelchCut_ = nullptr;
  QProgressBar* level_ = nullptr;
  QCheckBox* live_ = nullptr;
  QSpinBox* speakerVolume_ = nullptr;
  QPushButton* record_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLineEdit* elapsed_ = nullptr;
  QLineEdit* freeKb_ = nullptr;

  // The size spin's range before a recording pinned it.
  int fileMaxLow_ = 0;
  int fileMaxHigh_ = 0;
  // The limit came from the free space rather than from the operator.
  bool limitedByDisk_ = false;
  bool stopAsked_ = false;
  QElapsedTimer recordingClock_;
  bool closed_ = false;
};

}  // namespace sonarch
