#pragma once

#include <QFont>
#include <QWidget>

#include "ui/common/dialog_units.h"
#include "ui/common/ui_context.h"

class QCheckBox;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace sonarch {

struct EngineParameters;
class PanelPlacer;
class PresetsStrip;

// What the DSP and speech panels do alike: the frame's numbered events, F2..F10
// and Ctrl+F2..Ctrl+F10, an Esc that does not close them, and their place at
// the top of the frame. Each panel builds the controls kept here.
class AudioPanel : public QWidget {
  Q_OBJECT

 public:
  // F2..F10 (113..121) and Ctrl+F2..Ctrl+F10 (625..633), also when the
  // frame forwards them.
  virtual void FunctionKey(int keyCode) = 0;
  // At the top of the frame, centred horizontally.
  void Recentre();

 signals:
  // A help topic by keyword (the panel's own, "~Presets").
  void helpRequested(const QString& keyword);

 protected:
  AudioPanel(UiContext& context, QWidget* parent);

  // Transmit mode began (kEventTxOn) or ended (kEventTxOff): the panels take turns.
  virtual void TransmitModeChanged(bool on) = 0;
  // The frame was restored or maximised (`number`), and this panel recentred.
  virtual void FrameReshaped(int number) { static_cast<void>(number); }

  void customEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  [[nodiscard]] bool WizardOpen() const;
  void ShowLevel();

  // The controls both panels have at the same places, in three runs that
  // keep the order Tab goes through them: the frames around Bypass and
  // Bypass itself; Record, its file and Help (`helpKeyword`); Kill and the
  // row of input level, display speed and volume.
  void PlaceBypass(const PanelPlacer& place);
  void PlaceRecordAndHelp(const PanelPlacer& place, const char* helpKeyword);
  void PlaceBottomRow(const PanelPlacer& place);
  // Another window's recording, or the file selection's, leaves Record and
  // the file choice alone; without a file name there is nothing to record to.
  void ShowRecordButtons(const EngineParameters& p);
  void Record();
  void SelectRecordFile();

  UiContext& context_;
  DialogUnits units_;
  PresetsStrip* strip_ = nullptr;
  QCheckBox* bypass_ = nullptr;
  QSpinBox* displaySpeed_ = nullptr;
  QSpinBox* speakerVolume_ = nullptr;
  QProgressBar* level_ = nullptr;
  QPushButton* record_ = nullptr;
  QPushButton* selectRecordFile_ = nullptr;
  bool recording_ = false;  // the record button shows the stop face
};

// The DSP, speech and recording panels share one look: bold Arial, dark blue
// text on their own background, a fixed size, and gone once closed.
[[nodiscard]] QFont AudioPanelFont();
void DressAudioPanel(QWidget& panel, const DialogUnits& units, int width, int height);
// Only one audio window drives the engine: every other one (a voice-keyer
// sender too, whose close is its stop) is closed, and waited for until it has
// let go of the engine.
void CloseOtherAudioWindows(UiContext& context, const QWidget& keep);

// Places the controls of the DSP and speech panels where their dialog units
// say, each named for its field and voiced by its tip (a control without a
// tip of its own is read out by its text).
class PanelPlacer {
 public:
  static constexpr int kRowHeight = 10;

  // `panelHeight` in dialog units keeps the bottom row's spins inside.
  PanelPlacer(QWidget& panel, const DialogUnits& units, int panelHeight)
      : panel_(panel), units_(units), panelHeight_(panelHeight) {}

  QCheckBox* Check(const char* name, int x, int y, const char* text, const char* tip) const;
  QSpinBox* Spin(const char* name, int x, int y, int width, int low, int high,
                 const char* tip) const;
  QPushButton* Button(const char* name, int x, int y, int width, int height, const char* tip) const;
  void Prompt(const char* name, const char* text, int x, int y, int width) const;
  // A box behind a group of controls; `colour` draws a plain line instead.
  void Frame(int x, int y, int width, int height, const char* colour = nullptr) const;

 private:
  QWidget& panel_;
  const DialogUnits& units_;
  int panelHeight_;
};

}  // namespace sonarch
