#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/dialog_units.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/frame/main_frame.h"

namespace sonarch {

namespace {
// Displays sit below the DSP window.
constexpr int kDisplayTop = 113;
}  // namespace

void MainFrame::SetDisplayWindow(uint8_t code) {
  context_.Store(kDisplayWindowSetting, int64_t{code});
  auto locked = context_.engine.Edit();
  locked.Settings().displayWindow = code;
}

void MainFrame::PlaceBelowDsp(QWidget& display) const {
  if (display.isWindow()) return;
  const DialogUnits units(centralWidget()->font());
  display.move((centralWidget()->width() - display.width()) / 2 + 1, units.Y(kDisplayTop));
}

// The display buttons work only while the DSP window is open.
void MainFrame::DisplayButton(DisplayCode code) {
  if (!context_.windows.clients().IsFilled(Client::DspControl)) return;
  CloseDisplays();
  OpenDisplay(code);
}

void MainFrame::NoDisplay() {
  states_.DisplaysChanged(kNoDisplay);
  ApplyCommandStates();
  SetDisplayWindow(kNoDisplay);
  CloseDisplays();
}

void MainFrame::OpenDisplay(DisplayCode code) {
  if (!options_.openDisplay) return;
  QWidget* display = options_.openDisplay(code, centralWidget());
  if (display == nullptr) {
    (void)context_.messages.Show(1029);
    return;
  }
  openDisplayCode_ = code;
  SetDisplayWindow(code);
  display->setAttribute(Qt::WA_DeleteOnClose);
  PlaceBelowDsp(*display);
  display->show();
}

void MainFrame::CloseDisplays() {
  WindowRegistry& windows = context_.windows;
  CloseAndWait(windows.Window(WindowSlot::Display),
               [&windows] { return windows.Window(WindowSlot::Display) == nullptr; });
  openDisplayCode_ = kNoDisplay;
}

// kEventDisplayOpened, kEventDisplayClosed: the open display becomes the current one and its button
// is disabled; with none open the size buttons go.
void MainFrame::OnDisplaysChanged() {
  const bool open = context_.windows.Window(WindowSlot::Display) != nullptr;
  if (!open) openDisplayCode_ = kNoDisplay;
  if (open && openDisplayCode_ != kNoDisplay) SetDisplayWindow(openDisplayCode_);
  states_.DisplaysChanged(open ? openDisplayCode_ : kNoDisplay);
  ApplyCommandStates();
}

// ?PLUS, ?MINUS: both wait for the display's kEventDisplayResized.
void MainFrame::ResizeDisplay(int number) {
  if (!context_.windows.Post(WindowSlot::Display, number)) return;
  states_.SizeRequested();
  ApplyCommandStates();
}

// kEventSwitchOrientation: the frequency display turns between horizontal and vertical.
void MainFrame::SwitchOrientation() {
  const DisplayCode other =
      openDisplayCode_ == kVerticalFrequencyDisplay ? kFrequencyDisplay : kVerticalFrequencyDisplay;
  CloseDisplays();
  OnDisplaysChanged();
  context_.Store(kVerticalFreqDisplaySetting, int64_t{other == kVerticalFrequencyDisplay ? 1 : 0});
  OpenDisplay(other);
}

void MainFrame::ForwardRedraw() {
  (void)context_.windows.Post(WindowSlot::Display, kEventRedraw);
  (void)context_.windows.Post(WindowSlot::CwDisplay, kEventRedraw);
  // The Morse window shows what the decoder made of the same block.
  (void)context_.windows.Post(Client::CwControl, kEventLevel);
}

}  // namespace sonarch
