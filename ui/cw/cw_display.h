#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "station/cw_station.h"
#include "ui/common/ui_context.h"

namespace sonarch {

// CW Display Window: the strip below the Morse window that shows the level
// profile the decoder reads, with the decoder's tuning drawn over it. The
// operator tunes by pointing: a click sets the column and threshold under
// the pointer and starts both decoders afresh; a drag moves them without
// losing the texts.
class CwDisplay final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "CW Display Window";
  // Dialog units of the Morse window's font.
  static constexpr int kHeight = 48;

  CwDisplay(UiContext& context, CwStation& station, QWidget* parent);
  ~CwDisplay() override;

 signals:
  // The pointer has changed the tuning.
  void tuned();

 protected:
  void customEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Pointer : uint8_t { kIdle, kClick, kDrag };
  void TuneTo(const QPoint& at);
  void Cancel();

  UiContext& context_;
  CwStation& station_;
  Pointer pointer_ = Pointer::kIdle;
  QPoint pressedAt_;
  uint16_t savedCentre_ = 0;
  uint16_t savedThreshold_ = 0;
  bool open_ = true;
};

}  // namespace sonarch
