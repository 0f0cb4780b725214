#include "ui/sending/dvk_key_editor.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/common/window_keys.h"
#include "ui/sending/dvk_rules.h"
#include "ui/sending/dvk_setup_window.h"
#include "ui/sending/playback_tool.h"

namespace sonarch {

namespace {

constexpr uint16_t kFileMissing = 1058;

}  // namespace

DvkKeyEditor::DvkKeyEditor(UiContext& context, ClipPlayback& clips, int key, QWidget* parent)
    : QDialog(parent), context_(context), clips_(clips), key_(key) {
  setObjectName(QStringLiteral("DvkKeyEditor"));
  const QString title = QString::fromStdString(DvkEditorTitle(key));
  setWindowTitle(title);
  HelpWindow::SetTopic(*this, DvkSetupWindow::kHelpKeyword);
  BuildControls();
  findChild<QLabel*>(QStringLiteral("TITLESTRING"))->setText(title);
  setFixedSize(DialogUnits(font()).Size(kWidth, kHeight).expandedTo(sizeHint()));

  rememberedVolume_ = SpeakerVolume(context_);
  {
    auto locked = context_.engine.Edit();
    rememberedSuspend_ = locked->suspendState;
  }
  OpenToolMixer(context_.engine);
  const std::string file = context_.settings.Get(FunctionKeySetting(key_).wave);
  std::error_code error;
  if (!file.empty() && !std::filesystem::exists(file, error))
    (void)context_.messages.Show(kFileMissing, file);
  context_.windows.Register(Client::DvkAudition, this);
  context_.engine.ApplyAudioRouting();
  LoadValues();
}

DvkKeyEditor::~DvkKeyEditor() {
  if (!closed_) Shutdown();
}

void DvkKeyEditor::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(this);
  heading->setObjectName(QStringLiteral("TITLESTRING"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);

  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("MACRO"));
  file_->setReadOnly(true);
  SetTip(*file_, tr("Wave file sent by the function key"));
  fileRow->addWidget(file_, 1);
  auto* lookUp = new QPushButton(tr("..."), this);
  lookUp->setObjectName(QStringLiteral("LOOKUPFILE"));
  SetTip(*lookUp, tr("Select Wave File for Function Key"));
  connect(lookUp, &QPushButton::clicked, this, &DvkKeyEditor::LookUpFile);
  fileRow->addWidget(lookUp);
  layout->addLayout(fileRow);

  const auto spin = [this](const char* name, int low, int high, const QString& tip) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromUtf8(name));
    box->setRange(low, high);
    SetTip(*box, tip);
    return box;
  };
  auto* repeatRow = new QHBoxLayout;
  auto* repeatPrompt = new QLabel(tr("Repeat"), this);
  repeatRow->addWidget(repeatPrompt);
  repeat_ = spin("REPEATNUM", 0, 100, tr("Times to play the wave file again"));
  repeatPrompt->setBuddy(repeat_);
  repeatRow->addWidget(repeat_);
  pauseMinutes_ = spin("PAUSEMIN", 0, 10, tr("Minutes of pause between plays"));
  pauseSeconds_ = spin("PAUSESEC", 1, 59, tr("Seconds of pause between plays"));
  const char* prompts[] = {"additional times", ", pausing", "minutes and", "seconds between"};
  for (std::size_t i = 0; i < repeatPrompts_.size(); ++i) {
    repeatPrompts_[i] = new QLabel(tr(prompts[i]), this);
    repeatRow->addWidget(repeatPrompts_[i]);
    if (i == 1) repeatRow->addWidget(pauseMinutes_);
    if (i == 2) repeatRow->addWidget(pauseSeconds_);
  }
  repeatRow->addStretch();
  layout->addLayout(repeatRow);
  connect(repeat_, &QSpinBox::valueChanged, this, &DvkKeyEditor::RepeatChanged);

  auto* playRow = new QHBoxLayout;
  audition_ = new QPushButton(style()->standardIcon(QStyle::SP_MediaVolume), tr("&Audition"), this);
  audition_->setObjectName(QStringLiteral("AUDITION"));
  SetTip(*audition_, tr("Test/stop playing the wave file"));
  connect(audition_, &QPushButton::clicked, this, &DvkKeyEditor::Audition);
  playRow->addWidget(audition_);
  auto* volumePrompt = new QLabel(tr("Volume"), this);
  playRow->addWidget(volumePrompt);
  auto* volume = spin("SPEAKERVOLUME", 1, 10, tr("Audio output volume"));
  volume->setValue(SpeakerVolume(context_));
  volumePrompt->setBuddy(volume);
  connect(volume, &QSpinBox::valueChanged, this,
          [this](int value) { SetSpeakerVolume(context_, value); });
  playRow->addWidget(volume);
  playRow->addStretch();
  layout->addLayout(playRow);

  layout->addWidget(
      new QLabel(tr("(You may use the 'Audio Record Window' or most other multi-media\n"
                    "programs to record a wave file to specify here for playback.)"),
                 this));

  auto* buttons = new QHBoxLayout;
  const auto button = [this, buttons](const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromUtf8(name));
    SetTip(*b, tip);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* save = button("OKBUTTON", tr("&Save"), tr("Assign wave file to function key"));
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, &DvkKeyEditor::Save);
  connect(button("CANCEL", tr("&Cancel"), tr("Exit without saving")), &QPushButton::clicked, this,
          &QDialog::reject);
  connect(button("HELP", tr("&Help"), tr("Help on the digital voice keyer")), &QPushButton::clicked,
          this, [] { HelpWindow::ShowTopic(DvkSetupWindow::kHelpKeyword); });
  layout->addLayout(buttons);
}

void DvkKeyEditor::LoadValues() {
  file_->setText(QString::fromStdString(context_.settings.Get(FunctionKeySetting(key_).wave)));
  const DvkPause pause = SplitDvkWait(context_.settings.Get(FunctionKeySetting(key_).waveWait));
  pauseMinutes_->setValue(pause.minutes);
  pauseSeconds_->setValue(pause.seconds);
  repeat_->setValue(context_.settings.Get(FunctionKeySetting(key_).waveRepeat));
  RepeatChanged(repeat_->value());
  auto locked = context_.engine.Edit();
  audition_->setEnabled(locked->fileInputMode == 0);
}

void DvkKeyEditor::SetFile(const QString& file) {
  file_->setText(file);
}

void DvkKeyEditor::RepeatChanged(int repeat) {
  for (QLabel* prompt : repeatPrompts_) prompt->setEnabled(repeat != 0);
}

void DvkKeyEditor::LookUpFile() {
  const QString chosen = QFileDialog::getOpenFileName(this, tr("Select Wave File for Function Key"),
                                                      file_->text(), tr("Wave Files (*.wav)"));
  if (!chosen.isEmpty()) SetFile(chosen);
}

void DvkKeyEditor::Audition() {
  if (auditioning_) {
    EndAudition();
    return;
  }
  WindowRegistry& windows = context_.windows;
  if (!clips_.OpenFile(file_->text().toStdString())) return;
  if (!clips_.PlayFile([&windows] { windows.Post(Client::DvkAudition, kEventClipEnded); })) {
    clips_.CloseFile();
    return;
  }
  auditioning_ = true;
  audition_->setText(tr("&Stop"));
  audition_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  context_.windows.Post(Client::MainFrame, kEventFileState);
}

void DvkKeyEditor::EndAudition() {
  clips_.StopFile();
  clips_.CloseFile();
  auditioning_ = false;
  audition_->setText(tr("&Audition"));
  audition_->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
  context_.windows.Post(Client::MainFrame, kEventFileState);
}

void DvkKeyEditor::customEvent(QEvent* event) {
  if (event->type() == NumberedEvent::Type() &&
      static_cast<NumberedEvent*>(event)->number() == kEventClipEnded && auditioning_)
    EndAudition();
}

void DvkKeyEditor::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, DvkSetupWindow::kHelpKeyword, context_.windows))
    QDialog::keyPressEvent(event);
}

void DvkKeyEditor::Save() {
  const FunctionKeySettings& keySettings = FunctionKeySetting(key_);
  // A refused file name is shown and keeps the editor open to correct it.
  if (!context_.Store(keySettings.wave, file_->text().toStdString())) return;
  (void)context_.Store(keySettings.waveRepeat, repeat_->value());
  (void)context_.Store(keySettings.waveWait,
                       JoinDvkWait({pauseMinutes_->value(), pauseSeconds_->value()}));
  accept();
}

void DvkKeyEditor::done(int result) {
  if (!closed_) Shutdown();
  QDialog::done(result);
}

void DvkKeyEditor::Shutdown() {
  closed_ = true;
  context_.windows.Unregister(Client::DvkAudition);
  SetSpeakerVolume(context_, rememberedVolume_);
  {
    auto locked = context_.engine.Edit();
    locked->suspendState = rememberedSuspend_;
  }
  if (auditioning_) EndAudition();
  RestoreToolMixer(context_.engine);
  context_.windows.Post(Client::MainFrame, kEventFileState);
}

}  // namespace sonarch
