/*
 * Base widget for the signal displays. The constructor makes it a child or a window of its own,
 * and Open takes the display slot, restores the stored width and tells the frame. After that the
 * frame drives it through numbered events. Each Refresh copies the engine's results into the
 * snapshot, rebuilds the kept image when the size changed or the geometry was invalidated, runs
 * RefreshLabels and then Paint. paintEvent only shows that image. The display start bin lives in
 * the engine state and is read and written under Edit. Picks keep their text for a drag and notify
 * the DSP control window.
 */
#include "ui/displays/signal_display.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <charconv>

#include "data/startup/ini_file.h"
#include "ui/common/frequency_text.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/displays/display_range.h"
#include "ui/displays/display_sizing.h"
#include "ui/displays/pick_target.h"

namespace sonarch {
namespace {

// Each display keeps its width in this file in the data folder, under its own procedure section
// with the key "Width".
constexpr std::string_view kWindowPlacementFile = "RADIO.INI";
constexpr std::string_view kWidthKey = "Width";

QFont DisplayFont() {
  return QFont(QStringLiteral("Arial"), 10, QFont::Bold);
}

// F2 through F10 inclusive. Qt numbers the function keys consecutively, so F2 maps to
// kFirstAlertKeyCode, F3 to the next code and so on, up to F10 at the base plus 8.
bool IsAlertKey(int key) {
  return key >= Qt::Key_F2 && key <= Qt::Key_F10;
}

}  // namespace

SignalDisplay::SignalDisplay(UiContext& context, std::string procedure, const QString& title,
                             bool spectrum, QWidget* parent)
    // Inside the frame a display is part of it: it cannot be dragged away and
    // moves with the frame. Only without a frame is it a window of its own.
    : QWidget(parent, parent != nullptr
                          ? Qt::Widget
                          : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context),
      procedure_(std::move(procedure)),
      units_(DisplayFont()),
      snapshot_(spectrum),
      widthUnits_(DisplaySizing::kMinWidth) {
  // With delete-on-close, closing destroys the widget, so the destructor releases the slot. The
  // paint event always covers the whole area, so Qt need not erase the background first.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowTitle(title);
  HelpWindow::SetTopic(*this, "~Graphical Displays");
  setFont(DisplayFont());
}

// The slot is cleared only while this display still holds it, so a newer display that has taken
// the slot keeps it.
SignalDisplay::~SignalDisplay() {
  if (context_.windows.Window(WindowSlot::Display) == this) {
    context_.windows.Clear(WindowSlot::Display);
  }
}

// The pending drop text is cleared, so a drag before any pick carries empty text. The invalid
// geometry makes the next Refresh rebuild the image. Without a stored width, the current width is
// used, which is kMinWidth on first opening.
void SignalDisplay::Open() {
  context_.windows.Fill(WindowSlot::Display, this);
  open_ = true;
  pendingDropText_.clear();
  geometryValid_ = false;
  Resize(StoredWidth().value_or(widthUnits_));
  context_.windows.Post(Client::MainFrame, kEventDisplayOpened);
}

void SignalDisplay::Refresh() {
  snapshot_.Take(context_.engine);
  // The image is rebuilt when the geometry was invalidated or the widget size no longer matches.
  // Rebuilding clears it to black, so the scrolled history of the scrolling displays is lost.
  if (!geometryValid_ || image_.size() != size()) {
    image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(Qt::black);
    Relayout();
    geometryValid_ = true;
  }
  // Labels first: they limit the start bin the painting then uses.
  RefreshLabels();
  Paint(snapshot_, image_);
  update();
}

// The text is kept for a later drag as well as announced to the DSP control window.
void SignalDisplay::Pick(const QString& text) {
  pendingDropText_ = text;
  context_.windows.Post(Client::DspControl, kEventFrequencyPicked);
}

// Each call builds a new QMimeData, and ownership passes to the caller.
std::unique_ptr<QMimeData> SignalDisplay::MakeDropData() const {
  auto mime = std::make_unique<QMimeData>();
  mime->setText(pendingDropText_);
  return mime;
}

float SignalDisplay::BinWidthHz() const {
  return BinWidth(snapshot_.SampleRate());
}

// The limited value is written back while the engine edit is held. It is unchanged when already in
// range.
uint16_t SignalDisplay::LimitedStart(int span) {
  auto locked = context_.engine.Edit();
  uint16_t& start = locked->displayStartBin;
  start = DisplayRange::Limit(start, span);
  return start;
}

// The inner block releases the edit before Refresh, which reaches LimitedStart through
// RefreshLabels and takes the edit again. Raising needs the span; lowering does not.
void SignalDisplay::ShiftStart(int span, bool up) {
  {
    auto locked = context_.engine.Edit();
    uint16_t& start = locked->displayStartBin;
    start = up ? DisplayRange::Raise(start, span) : DisplayRange::Lower(start);
  }
  Refresh();
}

// Works as a cache of the last labelling. Its initial values of -1 can never match a uint16_t
// start, so the first call always relabels and sets ShownStart.
bool SignalDisplay::RelabelNeeded(int start, int span) {
  const uint32_t rate = snapshot_.SampleRate();
  if (start == labelledStart_ && span == labelledSpan_ && rate == labelledRate_) return false;
  labelledStart_ = start;
  labelledSpan_ = span;
  labelledRate_ = rate;
  return true;
}

// Worked example: with start 10, span 150 and a 10 Hz bin width, the label reads from 100Hz to
// 1590Hz. Each column's tip shows the bin chosen by PickBin.
void SignalDisplay::LabelRange(QLabel* freqs, const std::vector<PickTarget*>& columns, int span) {
  const uint16_t start = LimitedStart(span);
  if (!RelabelNeeded(start, span)) return;
  const double binWidth = BinWidthHz();
  freqs->setText(Text(HzRange(start * binWidth, (start + span - 1) * binWidth)));
  const int count = static_cast<int>(columns.size());
  for (int i = 0; i < count; ++i) {
    const int bin = DisplayRange::PickBin(i, count, span, start);
    columns[static_cast<std::size_t>(i)]->setToolTip(Text(GroupedHz(bin * binWidth)));
  }
}

// One target per number, in the order given, named by prefix plus the decimal number.
std::vector<PickTarget*> SignalDisplay::MakePickTargets(const QString& prefix,
                                                        const std::vector<int>& numbers) {
  std::vector<PickTarget*> targets;
  targets.reserve(numbers.size());
  for (int number : numbers) {
    targets.push_back(new PickTarget(*this, prefix + QString::number(number)));
  }
  return targets;
}

std::vector<PickTarget*> SignalDisplay::MakePickColumns(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
  return MakePickTargets(QStringLiteral("POS:"), numbers);
}

// Integer division spreads the remainder across the columns. For example, at width 400 with 150
// columns, column 0 spans 0 to 2 and column 1 spans 2 to 5. The max keeps every column at least 1
// pixel wide when columns outnumber pixels. A count of 0 runs no loop and divides nothing.
void SignalDisplay::PlaceColumns(const std::vector<PickTarget*>& columns, int clientWidth,
                                 int height) {
  const int count = static_cast<int>(columns.size());
  for (int i = 0; i < count; ++i) {
    const int left = i * clientWidth / count;
    const int right = (i + 1) * clientWidth / count;
    columns[static_cast<std::size_t>(i)]->setGeometry(left, 0, std::max(1, right - left), height);
  }
}

// Events other than numbered ones go to QWidget. kEventSized only marks the geometry invalid, so
// the rebuild waits for the next Refresh. Restore and maximise go back to the remembered width.
void SignalDisplay::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type()) return QWidget::customEvent(event);
  switch (static_cast<NumberedEvent*>(event)->number()) {
    case kEventRedraw:
      Refresh();
      break;
    case kEventSmaller:
      Resize(DisplaySizing::Smaller(widthUnits_));
      break;
    case kEventLarger:
      Resize(DisplaySizing::Larger(widthUnits_));
      break;
    case kEventSized:
      geometryValid_ = false;
      break;
    case kEventRestored:
    case kEventMaximised:
      Resize(StoredWidth().value_or(widthUnits_));
      break;
    default:
      break;
  }
}

void SignalDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image_.isNull()) {
    painter.fillRect(rect(), Qt::black);
  } else {
    painter.drawImage(0, 0, image_);
  }
}

// LayoutControls runs before Refresh, because Relayout, which Refresh calls, reads the positions
// of the controls just placed.
void SignalDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  geometryValid_ = false;
  LayoutControls();
  // Repaint at once from the results at hand so the labels follow the new span.
  Refresh();
}

void SignalDisplay::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A minimised display is closed through CloseFromMinimise rather than kept minimised.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
    CloseFromMinimise();
  }
}

void SignalDisplay::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Esc is swallowed. Other keys outside F2 to F10 go to QWidget.
  if (key == Qt::Key_Escape) return;  // a display stays open on Esc
  if (!IsAlertKey(key)) return QWidget::keyPressEvent(event);
  if (event->modifiers().testFlag(Qt::ControlModifier)) {
    // Ctrl+F2 ... Ctrl+F10 start the operator's programs; the frame keeps them.
    if (QWidget* frame = context_.windows.Window(Client::MainFrame)) {
      // The frame gets a new key event with the same key and modifiers, posted so it is handled
      // later.
      QCoreApplication::postEvent(frame, new QKeyEvent(QEvent::KeyPress, key, event->modifiers()));
    }
    return;
  }
  bool fileInput = false;
  {
    auto locked = context_.engine.Edit();
    // The flag is read under the edit, and the edit is released before posting.
    fileInput = locked->fileInputMode != 0;
  }
  // While a file plays, the plain function keys belong to the file input.
  if (fileInput) return;
  context_.windows.Post(Client::DspControl, kEventAlertKey,
                        static_cast<uint8_t>(kFirstAlertKeyCode + (key - Qt::Key_F2)));
}

void SignalDisplay::closeEvent(QCloseEvent* event) {
  // The open_ guard makes a second close post kEventDisplayClosed only once.
  if (open_) {
    open_ = false;
    if (context_.windows.Window(WindowSlot::Display) == this) {
      context_.windows.Clear(WindowSlot::Display);
    }
    context_.windows.Post(Client::MainFrame, kEventDisplayClosed);
  }
  QWidget::closeEvent(event);
}

// Returns nothing if the file cannot be read, the section or key is missing, or the text is not
// wholly a number. For example, "120" gives 120 while "120px" gives nothing because end stops
// short. The result is not clamped here; Resize clamps it.
std::optional<int> SignalDisplay::StoredWidth() const {
  IniContents contents;
  if (!IniFile(context_.dataFolder / kWindowPlacementFile).Read(contents).ok()) return {};
  const auto section = contents.find(procedure_);
  if (section == contents.end()) return {};
  const auto value = section->second.find(kWidthKey);
  if (value == section->second.end()) return {};
  int width = 0;
  const std::string& text = value->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (error != std::errc() || end != text.data() + text.size()) return {};
  return width;
}

void SignalDisplay::Resize(int widthUnits) {
  // The clamped width is both stored and applied. The result of the write is deliberately
  // discarded.
  widthUnits_ = DisplaySizing::Clamp(widthUnits);
  // The width is only remembered for the next opening; a data folder that
  // cannot be written leaves the display usable at this width.
  static_cast<void>(
      IniFile(context_.dataFolder / kWindowPlacementFile)
          .Write(procedure_, {{std::string(kWidthKey), std::to_string(widthUnits_)}}));
  resize(units_.Size(widthUnits_, DisplaySizing::kHeight));
  Place();
  geometryValid_ = false;
  context_.windows.Post(Client::MainFrame, kEventDisplayResized);
}

void SignalDisplay::Place() {
  const QWidget* frame = parentWidget();
  if (frame == nullptr) return;
  // Centres the display horizontally in the frame, plus one pixel, at the kTop dialog-unit row. A
  // display without a frame keeps its position.
  move((frame->width() - width()) / 2 + 1, units_.Y(DisplaySizing::kTop));
}

// When the frame's NODISPLAY action exists and is enabled, it is used; otherwise the display
// closes itself. Both calls are queued, so the close runs after the state-change event has
// finished.
void SignalDisplay::CloseFromMinimise() {
  QWidget* frame = context_.windows.Window(Client::MainFrame);
  auto* noDisplay =
      frame != nullptr ? frame->findChild<QAction*>(QStringLiteral("NODISPLAY")) : nullptr;
  if (noDisplay != nullptr && noDisplay->isEnabled()) {
    QMetaObject::invokeMethod(noDisplay, &QAction::trigger, Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

}  // namespace sonarch
