#include "ui/sending/dvk_sender_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <chrono>

#include "engine/engine_events.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/sending/dvk_rules.h"

namespace sonarch {

DvkSenderWindow::DvkSenderWindow(UiContext& context, ClipPlayback& clips, TimerService& clock,
                                 DvkKeying ptt, std::function<bool()> repeatOn, DvkSendJob job,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      clips_(clips),
      clock_(clock),
      ptt_(std::move(ptt)),
      repeatOn_(std::move(repeatOn)),
      job_(std::move(job)),
      engineDevices_(context.engine),
      remaining_(job_.repetitions) {
  setObjectName(QStringLiteral("DvkSender"));
  setWindowTitle(QString::fromStdString(job_.title));
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  setFixedSize(DialogUnits(font()).Size(kWidth, kHeight).expandedTo(sizeHint()));
  rememberedVolume_ = SpeakerVolume(context_);
  context_.windows.Register(Client::DvkSend, this);
}

DvkSenderWindow::~DvkSenderWindow() {
  if (!closed_) {
    closed_ = true;
    Release();
    context_.windows.Unregister(Client::DvkSend);
  }
}

void DvkSenderWindow::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromStdString(job_.title), this);
  title->setObjectName(QStringLiteral("TITLESTRING"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto* action = new QLabel(QString::fromStdString(job_.action), this);
  action->setObjectName(QStringLiteral("ACTIONSTRING"));
  layout->addWidget(action);
  remainingText_ = new QLabel(this);
  remainingText_->setObjectName(QStringLiteral("REMAININGREPEATSSTR"));
  layout->addWidget(remainingText_);
  transmitting_ = new QLabel(tr("Transmitting..."), this);
  transmitting_->setObjectName(QStringLiteral("TX"));
  transmitting_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  layout->addWidget(transmitting_);

  auto* row = new QHBoxLayout;
  auto* volumePrompt = new QLabel(tr("Volume"), this);
  row->addWidget(volumePrompt);
  volume_ = new QSpinBox(this);
  volume_->setObjectName(QStringLiteral("SPEAKERVOLUME"));
  volume_->setRange(1, 10);
  volume_->setValue(SpeakerVolume(context_));
  volumePrompt->setBuddy(volume_);
  SetTip(*volume_, tr("Audio output volume"));
  connect(volume_, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  row->addWidget(volume_);
  row->addStretch();
  auto* stop = new QPushButton(tr("&Stop"), this);
  stop->setObjectName(QStringLiteral("STOP"));
  stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  SetTip(*stop, tr("Play/Stop sending audio"));
  connect(stop, &QPushButton::clicked, this, &DvkSenderWindow::Stop);
  row->addWidget(stop);
  layout->addLayout(row);
}

bool DvkSenderWindow::RecorderOpen() const {
  return context_.windows.clients().IsFilled(Client::Recorder);
}

bool DvkSenderWindow::Start() {
  if (Play()) return true;
  close();
  return false;
}

bool DvkSenderWindow::Play() {
  if (!engineDevices_.Release()) return false;
  if (job_.caller) job_.caller->hide();
  const bool repeating = remaining_ > 0 && repeatOn_();
  remainingText_->setText(repeating ? QString::fromStdString(DvkRemainingText(remaining_))
                                    : QString());
  remainingText_->setVisible(repeating);
  transmitting_->setVisible(!RecorderOpen() && ptt_.keyed && ptt_.keyed());
  if (!clips_.OpenFile(job_.file)) return false;
  if (!RecorderOpen() && ptt_.key) ptt_.key(true);
  WindowRegistry& windows = context_.windows;
  const bool playing =
      clips_.PlayFile([&windows] { windows.Post(Client::DvkSend, kEventClipEnded); });
  context_.windows.Post(Client::MainFrame, kEventFileState);
  return playing;
}

void DvkSenderWindow::Release() {
  clips_.StopFile();
  if (!RecorderOpen() && ptt_.key) ptt_.key(false);
  clips_.CloseFile();
  context_.windows.Post(Client::MainFrame, kEventFileState);
  SetSpeakerVolume(context_, rememberedVolume_);
  if (job_.caller) job_.caller->show();
  if (!engineDevices_.Resume()) stopped_ = true;
}

void DvkSenderWindow::EndPlay() {
  Release();
  const bool dspOpen = context_.windows.clients().IsFilled(Client::DspControl);
  const bool again = !stopped_ && !(dspOpen && !repeatOn_()) && remaining_ > 0;
  if (!again) {
    close();
    return;
  }
  --remaining_;
  WindowRegistry& windows = context_.windows;
  pauseTimer_ = clock_.StartOnce(std::chrono::seconds(job_.pauseSeconds),
                                 [&windows] { windows.Post(Client::DvkSend, kEventPauseEnded); });
}

void DvkSenderWindow::Stop() {
  stopped_ = true;
  close();
}

void DvkSenderWindow::customEvent(QEvent* event) {
  if (event->type() != NumberedEvent::Type() || closed_) return;
  switch (static_cast<NumberedEvent*>(event)->number()) {
    case kEventClipEnded:
      if (!Pausing()) EndPlay();
      break;
    case kEventPauseEnded:
      pauseTimer_ = 0;
      if (!Play()) {
        stopped_ = true;
        EndPlay();
      }
      break;
    default:
      break;
  }
}

void DvkSenderWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Stop();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DvkSenderWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    stopped_ = true;
    if (pauseTimer_ != 0) clock_.Cancel(pauseTimer_);
    pauseTimer_ = 0;
    Release();
    context_.windows.Unregister(Client::DvkSend);
    context_.windows.Post(Client::MainFrame, kEventFileState);
  }
  event->accept();
}

}  // namespace sonarch
