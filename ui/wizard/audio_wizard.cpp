#include "ui/wizard/audio_wizard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"

namespace sonarch {

// Until the wizard's pages arrive it only holds its slot, so the frame's
// commands follow it.
AudioWizard::AudioWizard(UiContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
  setObjectName("AudioWizard");
  setWindowTitle(tr("Audio Wizard"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The Audio Wizard is not available yet.")));
  context_.windows.Register(Client::WizardCheck, this);
  if (QWidget* frame = context_.windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventWizardOpened);
  }
}

void AudioWizard::closeEvent(QCloseEvent* event) {
  context_.windows.Unregister(Client::WizardCheck);
  if (QWidget* frame = context_.windows.Window(Client::MainFrame)) {
    PostNumberedEvent(frame, kEventWizardClosed);
  }
  QWidget::closeEvent(event);
}

}  // namespace sonarch
