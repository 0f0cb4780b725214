#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "data/catalogue/morse_code_table.h"
#include "platform/timer/thread_timer.h"
#include "station/cw_station.h"
#include "ui/common/dialog_units.h"
#include "ui/common/ui_context.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace sonarch {

class CwDisplay;

// "Morse Code Control Window": the receive pane shows what the decoder makes
// of the signal tuned on the CW display below it; the send pane queues typed
// text and the function keys' macros for the keyer. While it is open the
// engine runs in the CW mode as its CwControl client.
//
// Opening resets both signals' tuning, opens the CW display, registers and
// posts kEventCwOpened; the frame then starts the keyer through StartKeyer. Closing
// stops the keyer (which shuts the engine down), posts kEventCwClosed and closes the
// displays.
class CwControlWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Morse Code Control Window";
  // Dialog units; the display sits one unit below the window.
  static constexpr int kWidth = 318;
  static constexpr int kHeight = 141;

  explicit CwControlWindow(UiContext& context, QWidget* parent = nullptr);
  ~CwControlWindow() override;

  // Loads the operator's Morse code table (message 1045 and the delivered
  // table when it cannot be read) and starts the keyer. False when it could
  // not start: the caller closes the window, whose closing shows why.
  [[nodiscard]] bool StartKeyer();
  // Centred at the top of the frame, the display right below.
  void Recentre();

 protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // cw_control_layout.cpp.
  void BuildControls();
  QPushButton* AddButton(const char* name, const char* text, int x, int y, int width,
                         const char* tip);
  QLabel* AddReadout(const char* name, int x, int y, int width, const char* tip);
  QSpinBox* AddSpin(const char* name, const char* prompt, int x, int y, int promptWidth, int low,
                    int high, const char* tip);
  QCheckBox* AddCheck(const char* name, const char* text, int x, int y, int width, const char* tip);
  QTextEdit* AddText(const char* name, int y, int height, int columns, const char* tip);

  // Opening and closing.
  void OpenValues();
  void CopyFileNames();
  [[nodiscard]] std::vector<CodeRecord> MorseCode();
  void Shutdown();
  void PostToFrame(int number, uint8_t parameter = 0);

  // The controls.
  void ConnectControls();
  void SelectSignal(int signal);
  void TogglePause();
  void ApplyTuningControls();
  void ApplySpeeds();
  void BypassChanged();
  [[nodiscard]] bool FileInputMode();

  // Keys and sending.
  [[nodiscard]] bool TakeWindowKey(const QKeyEvent& event);
  void TypeIntoSendText(const QKeyEvent& event);
  void EditMacro(int key);
  void SendStateChanged(uint8_t state);
  void MoveSendBox();
  void KeepCaretAtEnd();

  // Readouts.
  void Redisplay();
  void ShowSendText();

  UiContext& context_;
  DialogUnits units_;
  ThreadTimer timer_;
  CwStation station_;
  // The tuning of the signal that is not selected.
  std::array<CwTuning, 2> tunings_{};
  int signal_ = 1;
  QPointer<CwDisplay> display_;
  QTimer sendTimer_;
  bool closed_ = false;

  std::array<QRadioButton*, 2> signalButtons_{};
  QLabel* rcvState_ = nullptr;
  QLabel* rcvString_ = nullptr;
  QLabel* rcvChar_ = nullptr;
  QLabel* rcvSpeed_ = nullptr;
  QSpinBox* noiseAverage_ = nullptr;
  QCheckBox* autoDrift_ = nullptr;
  QCheckBox* autoLevel_ = nullptr;
  QTextEdit* rcvDisplay_ = nullptr;
  QLabel* sndState_ = nullptr;
  QLabel* sndString_ = nullptr;
  QLabel* sndChar_ = nullptr;
  QLabel* sndSpeed_ = nullptr;
  QSpinBox* charSpeed_ = nullptr;
  QSpinBox* wordSpeed_ = nullptr;
  QCheckBox* rightHanded_ = nullptr;
  QLabel* paddles_ = nullptr;
  QSpinBox* speakerVolume_ = nullptr;
  QCheckBox* bypass_ = nullptr;
  QTextEdit* sndDisplay_ = nullptr;
  QFrame* sndBox_ = nullptr;
};

}  // namespace sonarch
