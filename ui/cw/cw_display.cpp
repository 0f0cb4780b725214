#include "ui/cw/cw_display.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine_events.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/common/window_keys.h"
#include "ui/cw/cw_control_window.h"
#include "ui/cw/cw_window_rules.h"

namespace sonarch {

CwDisplay::CwDisplay(UiContext& context, CwStation& station, QWidget* parent)
    : QWidget(parent), context_(context), station_(station) {
  setObjectName(QStringLiteral("CWDisplay"));
  setWindowTitle(QString::fromUtf8(kTitle));
  HelpWindow::SetTopic(*this, CwControlWindow::kHelpKeyword);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::CrossCursor);
  setToolTip(QStringLiteral("Click on the signal to tune the decoder to it"));
  setAccessibleName(toolTip());
  context_.windows.Fill(WindowSlot::CwDisplay, this);
}

CwDisplay::~CwDisplay() {
  if (open_) context_.windows.Clear(WindowSlot::CwDisplay);
}

void CwDisplay::closeEvent(QCloseEvent* event) {
  open_ = false;
  context_.windows.Clear(WindowSlot::CwDisplay);
  QWidget::closeEvent(event);
}

void CwDisplay::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return;
  switch (static_cast<const NumberedEvent&>(*event).number()) {
    case kEventRedraw:
    case kEventLevel:
    case kEventRestored:
    case kEventMaximised:
      update();
      break;
    default:
      break;
  }
}

// The profile is scaled to the drawing height, so its values are pixel rows.
void CwDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto locked = context_.engine.Edit();
  locked->cwProfileHeight = static_cast<uint16_t>(height());
}

void CwDisplay::paintEvent(QPaintEvent*) {
  std::array<float, kCwProfileColumns> profile{};
  CwTuning tuning;
  uint16_t peak = 0;
  uint16_t noise = 0;
  {
    auto locked = context_.engine.Edit();
    profile = locked.Results().cwProfile;
    MorseDecoder& decoder = station_.Decoder();
    tuning = decoder.Tuning();
    peak = decoder.Peak();
    noise = decoder.NoiseReference();
  }
  const int bottom = height();
  const auto x = [](int column) { return column * kPixelsPerColumn; };
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);

  // Silence lies on the bottom row and a tone beyond full scale on the top
  // one, so neither leaves the picture.
  QPolygon trace(kCwProfileColumns);
  for (int j = 0; j < kCwProfileColumns; ++j) {
    const long row = std::lround(profile[static_cast<std::size_t>(j)]);
    trace.setPoint(j, x(j), static_cast<int>(std::clamp(row, 0L, long{bottom - 1})));
  }
  painter.setPen(QColor(0, 0, 255));
  painter.drawPolyline(trace);

  painter.setPen(Qt::gray);
  painter.drawLine(0, tuning.threshold, width(), tuning.threshold);
  if (peak < kCwProfileColumns && profile[peak] < tuning.threshold && peak != tuning.centre) {
    painter.setPen(Qt::white);
    painter.drawLine(x(peak), 0, x(peak), bottom);
  }
  painter.setPen(Qt::gray);
  painter.drawLine(x(tuning.centre), 0, x(tuning.centre), bottom);
  painter.setPen(Qt::red);
  painter.drawLine(x(tuning.centre - 1 - tuning.noiseAverage), noise,
                   x(tuning.centre + 1 + tuning.noiseAverage), noise);
}

void CwDisplay::TuneTo(const QPoint& at) {
  const PointerTuning tuning = TuningAtPointer(at.x(), at.y(), height());
  {
    auto locked = context_.engine.Edit();
    CwTuning& live = station_.Decoder().Tuning();
    live.centre = tuning.centre;
    live.threshold = tuning.threshold;
  }
  update();
}

// The pointer left the display: the tuning goes back to where it was.
void CwDisplay::Cancel() {
  pointer_ = Pointer::kIdle;
  {
    auto locked = context_.engine.Edit();
    CwTuning& live = station_.Decoder().Tuning();
    live.centre = savedCentre_;
    live.threshold = savedThreshold_;
  }
  update();
}

void CwDisplay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  {
    auto locked = context_.engine.Edit();
    const CwTuning& live = station_.Decoder().Tuning();
    savedCentre_ = live.centre;
    savedThreshold_ = live.threshold;
  }
  pressedAt_ = event->position().toPoint();
  pointer_ = Pointer::kClick;
}

void CwDisplay::mouseMoveEvent(QMouseEvent* event) {
  if (pointer_ == Pointer::kIdle) return;
  const QPoint at = event->position().toPoint();
  if (!rect().contains(at)) {
    Cancel();
    return;
  }
  if (pointer_ == Pointer::kClick &&
      (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    pointer_ = Pointer::kDrag;
  }
  TuneTo(at);
}

// A click starts both decoders afresh on the new signal; a drag only moves
// the tuning and keeps what was received.
void CwDisplay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pointer_ == Pointer::kIdle) return;
  const bool click = pointer_ == Pointer::kClick;
  pointer_ = Pointer::kIdle;
  TuneTo(event->position().toPoint());
  {
    auto locked = context_.engine.Edit();
    MorseDecoder& decoder = station_.Decoder();
    if (decoder.Paused()) decoder.TogglePause();
    if (!click) decoder.RefreshStatus();
  }
  if (click) station_.FullReset();
  emit tuned();
}

void CwDisplay::keyPressEvent(QKeyEvent* event) {
  if (TakeToolWindowKey(*event, CwControlWindow::kHelpKeyword, context_.windows)) return;
  QWidget::keyPressEvent(event);
}

}  // namespace sonarch
