#pragma once

#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/dialog_units.h"
#include "ui/common/qt_text.h"
#include "ui/common/ui_context.h"
#include "ui/displays/display_snapshot.h"

namespace sonarch {

class PickTarget;

// What every signal display shares: it holds the frame's display slot while
// open, sizes itself in steps the frame asks for, paints the engine's results
// when the frame forwards a refresh, and lets the operator pick frequencies.
//
// The painting goes into an image of the client area that the display keeps
// between refreshes (the scrolling displays add one line to it each time);
// a repaint only shows that image.
class SignalDisplay : public QWidget {
  Q_OBJECT

 public:
  ~SignalDisplay() override;

  // A refresh: copy the engine's results, paint them, bring the labels and
  // tips up to date.
  void Refresh();

  // A pick column or row was clicked: remember its text for the drag and tell
  // the DSP control window.
  void Pick(const QString& text);
  // "1,234.56Hz" after a pick; empty before one.
  [[nodiscard]] const QString& PendingDropText() const { return pendingDropText_; }
  // What a drag from the display carries: the pending text.
  [[nodiscard]] std::unique_ptr<QMimeData> MakeDropData() const;

  [[nodiscard]] int WidthUnits() const { return widthUnits_; }
  [[nodiscard]] const QImage& Image() const { return image_; }

 protected:
  // `procedure` names the window's section in "RADIO.INI".
  SignalDisplay(UiContext& context, std::string procedure, const QString& title, bool spectrum,
                QWidget* parent);
  // Takes the slot, sizes the window and tells the frame. Derived
  // constructors call it once their controls exist.
  void Open();

  // Places the controls for the current client size.
  virtual void LayoutControls() = 0;
  // Recomputes the painter's layout; the image has just been cleared.
  virtual void Relayout() = 0;
  virtual void Paint(const DisplaySnapshot& snapshot, QImage& image) = 0;
  // Brings labels and tips in line with the range shown; runs before Paint.
  virtual void RefreshLabels() {}

  [[nodiscard]] UiContext& Context() { return context_; }
  [[nodiscard]] const DialogUnits& Units() const { return units_; }
  [[nodiscard]] const DisplaySnapshot& Snapshot() const { return snapshot_; }
  [[nodiscard]] float BinWidthHz() const;

  // The display start bin, limited for a range of `span` bins (written back
  // when it had to change).
  uint16_t LimitedStart(int span);
  // A shift button: one bin down or up, then labels and painting follow.
  void ShiftStart(int span, bool up);
  // Whether the labels must be rewritten for a range of `span` bins from
  // `start` at the current sample rate; remembers the range as labelled.
  bool RelabelNeeded(int start, int span);
  // The start bin the labels show and the painting starts from.
  [[nodiscard]] int ShownStart() const { return labelledStart_; }
  // The range label "From ...Hz to ...Hz" and the tips of the pick columns.
  void LabelRange(QLabel* freqs, const std::vector<PickTarget*>& columns, int span);

  // Pick targets named `prefix` + number, for each number in `numbers`.
  std::vector<PickTarget*> MakePickTargets(const QString& prefix, const std::vector<int>& numbers);
  // Pick columns "POS:0" ... "POS:<count - 1>".
  std::vector<PickTarget*> MakePickColumns(int count);
  // Pick columns spread evenly across the width, `height` pixels tall.
  static void PlaceColumns(const std::vector<PickTarget*>& columns, int clientWidth, int height);

  void customEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  [[nodiscard]] std::optional<int> StoredWidth() const;
  // Sets the width in dialog units, keeps it in "RADIO.INI", places the
  // window and tells the frame.
  void Resize(int widthUnits);
  void Place();
  // Minimising closes the display through the frame's "no display" command.
  void CloseFromMinimise();

  UiContext& context_;
  std::string procedure_;
  DialogUnits units_;
  DisplaySnapshot snapshot_;
  QImage image_;
  QString pendingDropText_;
  int widthUnits_;
  int labelledStart_ = -1;
  int labelledSpan_ = -1;
  uint32_t labelledRate_ = 0;
  bool geometryValid_ = false;
  bool open_ = false;
};

}  // namespace sonarch
