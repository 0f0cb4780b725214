#include "ui/dsp/dsp_control_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"

namespace sonarch {

// Until the window's controls arrive it is an empty panel that runs the
// engine with whatever parameters it holds.
DspControlWindow::DspControlWindow(UiContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName("DSPCtrlWindow");
  setWindowTitle(tr("Real-Time DSP"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Real-Time Digital Signal Processing")));
  setAutoFillBackground(true);
  resize(320, 160);
  context_.windows.Register(Client::DspControl, this);
  if (QWidget* frame = context_.windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventDspOpened);
  }
}

void DspControlWindow::closeEvent(QCloseEvent* event) {
  context_.engine.ShutdownEngine();
  context_.windows.Unregister(Client::DspControl);
  context_.engine.ApplyAudioRouting();
  if (QWidget* frame = context_.windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventDspClosed);
  }
  QWidget::closeEvent(event);
}

}  // namespace sonarch
