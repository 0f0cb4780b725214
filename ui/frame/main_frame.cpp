#include "ui/frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/startup_sequence.h"
#include "engine/engine_events.h"
#include "settings/preset_book.h"
#include "ui/bandplan/band_plan_window.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/cw/cw_control_window.h"
#include "ui/diagnostics/diagnostics_window.h"
#include "ui/diagnostics/support_message.h"
#include "ui/dsp/dsp_file_selection.h"
#include "ui/frame/idle_panel.h"
#include "ui/logbook/logbook_window.h"
#include "ui/reference/reference_windows.h"
#include "ui/update/update_offer_window.h"

namespace sonarch {
namespace {

// The frame's font: its size in dialog units is measured in it.
QFont FrameFont() {
  return QFont(QStringLiteral("Arial"), 10, QFont::Bold);
}

// The wallpaper behind the windows the frame holds: a sky with clouds.
class Workspace final : public QWidget {
 public:
  Workspace() {
    setObjectName("WORKSPACE");
    setFont(FrameFont());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x4a, 0x86, 0xc8));
    sky.setColorAt(1, QColor(0xc9, 0xe2, 0xf6));
    painter.fillRect(rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 150));
    const int w = width();
    const int h = height();
    for (const QRectF& cloud : {QRectF(0.08 * w, 0.18 * h, 0.22 * w, 0.08 * h),
                                QRectF(0.14 * w, 0.14 * h, 0.12 * w, 0.08 * h),
                                QRectF(0.60 * w, 0.30 * h, 0.28 * w, 0.09 * h),
                                QRectF(0.68 * w, 0.25 * h, 0.14 * w, 0.09 * h),
                                QRectF(0.30 * w, 0.65 * h, 0.25 * w, 0.07 * h)}) {
      painter.drawEllipse(cloud);
    }
  }
};

// Message 1224 as it travels: the window and the event to post to it.
class RelayEvent final : public QEvent {
 public:
  RelayEvent(QObject* to, int event, uint8_t eventParameter)
      : QEvent(Type()), target(to), number(event), parameter(eventParameter) {}
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  QPointer<QObject> target;
  int number;
  uint8_t parameter;
};

}  // namespace

MainFrame::MainFrame(UiContext& context, FrameOptions options, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      options_(std::move(options)),
      placement_(options_.windowPositions),
      actions_(*this),
      status_(*statusBar(), FrameFont()),
      idle_(context.engine, context.windows.clients(), this),
      voiceKeyer_(
          context, clips_, keyerClock_,
          DvkKeying{[this](bool on) { on ? transmit_.Ptt().PttOn() : transmit_.Ptt().PttOff(); },
                    [this] { return transmit_.Keyed(); }}),
      transmit_(
          context, Ports(), this, [this](const QString& text) { NoteOnStatusBar(text); },
          voiceKeyer_) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(QString::fromUtf8(StartupSequence::kProductName.data(),
                                   StartupSequence::kProductName.size()));
  setWindowIcon(QIcon(QStringLiteral(":/icons/radiodsp.svg")));
  setCentralWidget(new Workspace);
  const DialogUnits units(FrameFont());
  setMinimumSize(units.Size(320, 220));
  resize(units.Size(320, 220));
  ConnectCommands();
  context_.rig = &transmit_.Rig();
  connect(&transmit_.Rig(), &RigReadout::Changed, this, [this] {
    const std::optional<RigReading>& reading = transmit_.Rig().Current();
    status_.ShowRig(reading ? RigReadingText(*reading) : QString());
  });
  // The DSP and speech windows' level bars follow the signal block by block.
  idle_.SetBlockHandler([this] {
    for (Client client : {Client::DspControl, Client::SpeechControl})
      (void)context_.windows.Post(client, kEventRedraw);
  });
}

MainFrame::~MainFrame() {
  idle_.Stop();
  if (context_.rig == &transmit_.Rig()) context_.rig = nullptr;
  options_.engineHost.SetFrame(nullptr);
  if (context_.windows.Window(Client::MainFrame) == this) {
    context_.windows.Unregister(Client::MainFrame);
  }
}

bool MainFrame::Open() {
  SettingsStore& settings = context_.settings;
  Status registered = RegisterPreservedSettings(settings);
  if (registered) {
    registered = settings.Register(kWebSiteSetting);
  }
  if (registered) registered = SupportMessage::RegisterAddress(settings);
  if (registered) registered = RegisterUpdateSettings(settings);
  if (!registered) {
    (void)context_.messages.ShowText(Severity::kFatal, StartupSequence::kProductName,
                                     registered.message());
    return false;
  }
  (void)settings.Load();  // a locked file has been reported; the defaults stand
  transmit_.ForgetUnusablePort();
  transmit_.ConnectRig();
  if (options_.prepareDataFiles && !options_.prepareDataFiles()) return false;
  EnsurePresets();
  CopySettingsToEngine();

  context_.windows.Register(Client::MainFrame, this);
  options_.engineHost.SetFrame(this);
  placement_.Restore(*this, kProcedure);
  openDisplayCode_ = kNoDisplay;
  states_ = CommandStates();
  opened_ = true;
  ApplyCommandStates();
  AfterCommandChange();
  // Once the frame shows, so the offer opens over it.
  QTimer::singleShot(0, this, &MainFrame::OfferWeeklyUpdate);
  if (options_.opened) options_.opened();
  return true;
}

void MainFrame::OfferWeeklyUpdate() {
  (void)WeeklyUpdateCheck(context_, UpdateSourceFrom(context_.settings),
                          options_.internetConnected(), DayNumber(std::chrono::system_clock::now()),
                          this);
}

// Both kinds of preset have a "DEFAULT" at every start, whatever the
// operator deleted last time; a table that cannot be opened has been reported.
void MainFrame::EnsurePresets() {
  DataTable presets(CatalogueTable("PRE"), context_.messages);
  presets.SetFileName((context_.dataFolder / presets.def().defaultFile).string());
  if (presets.Open().ok()) (void)EnsureDefaultPresets(presets);
}

void MainFrame::PostThrough(QObject* frame, QObject* target, int number, uint8_t parameter) {
  QCoreApplication::postEvent(frame, new RelayEvent(target, number, parameter));
}

void MainFrame::ConnectCommands() {
  const auto on = [this](Command command, auto handler) {
    connect(actions_[command], &QAction::triggered, this, handler);
  };
  for (Command later : {Command::UtilitiesCalculator, Command::UtilitiesCdPlayer}) {
    on(later, [this, later] { NotAvailableYet(later); });
  }
  for (const auto& [command, window] :
       {std::pair{Command::QSignals, ReferenceWindow::kQSignals},
        {Command::QnSignals, ReferenceWindow::kQnSignals},
        {Command::CwProsigns, ReferenceWindow::kProsigns},
        {Command::CwAbbreviations, ReferenceWindow::kCwAbbreviations},
        {Command::CallsignPrefixes, ReferenceWindow::kCallsignPrefixes},
        {Command::Rst, ReferenceWindow::kRst},
        {Command::MorseCodeTable, ReferenceWindow::kMorseCode},
        {Command::IlgaData, ReferenceWindow::kSchedule}}) {
    on(command, [this, window] { (void)OpenReferenceWindow(window, context_, this); });
  }
  on(Command::LogBook, [this] { (void)OpenLogbookWindow(context_, this); });
  on(Command::BandPlan, [this] { (void)OpenBandPlanWindow(context_, this); });
  for (Command audio :
       {Command::DspCtrl, Command::RecordCtrl, Command::CwCtrl, Command::Dvk, Command::DtmfSend}) {
    on(audio, [this, audio] { OpenAudioWindow(audio); });
  }
  on(Command::HardwareInterface, &MainFrame::OpenHardwareInterface);
  on(Command::DspFilenames,
     [this] { DspFileSelection::Run(context_, DspFileSelection::Form::kInputAndOutput, this); });
  on(Command::ExternalPrograms, &MainFrame::OpenProgramKeys);
  on(Command::FilePrintSetup, &MainFrame::PrintSetup);
  on(Command::FileRepair, &MainFrame::RepairFiles);
  on(Command::WebUpdates, [this] {
    (void)RunUpdateCheck(context_.messages, UpdateSourceFrom(context_.settings),
                         UpdateMode::kInteractive, this);
  });
  on(Command::Exit, &QWidget::close);
  on(Command::Kill, &QWidget::close);
  on(Command::Cut, [this] { Clipboard("cut"); });
  on(Command::Copy, [this] { Clipboard("copy"); });
  on(Command::Paste, [this] { Clipboard("paste"); });
  on(Command::VisitWebSite, [this] { IdlePanel::VisitWebSite(WebSite()); });
  on(Command::HelpIndex, [] { HelpWindow::ShowTopic(HelpWindow::kContents); });
  on(Command::HelpSearch, [] { HelpWindow::StartSearch(); });
  on(Command::HelpOnHelp, [] { HelpWindow::ShowTopic(HelpWindow::kHowToUseHelp); });
  on(Command::HelpAbout, [] { HelpWindow::ShowTopic(kHelpKeyword); });
  on(Command::Help, &MainFrame::ContextHelp);
  on(Command::WizardCtrl, &MainFrame::OpenWizard);
  on(Command::WaveDisplay, [this] { DisplayButton(kWaveDisplay); });
  on(Command::ShapeDisplay, [this] { DisplayButton(kShapeDisplay); });
  on(Command::BarDisplay, [this] { DisplayButton(kBarDisplay); });
  on(Command::PowerDisplay, [this] { DisplayButton(kPowerDisplay); });
  on(Command::FreqDisplay, [this] {
    DisplayButton(context_.settings.Get(kVerticalFreqDisplaySetting) != 0
                      ? kVerticalFrequencyDisplay
                      : kFrequencyDisplay);
  });
  on(Command::NoDisplay, &MainFrame::NoDisplay);
  on(Command::Minus, [this] { ResizeDisplay(kEventSmaller); });
  on(Command::Plus, [this] { ResizeDisplay(kEventLarger); });
  on(Command::Diagnostics, [this] {
    (void)OpenDiagnosticsWindow(
        context_, [this] { actions_[Command::WebUpdates]->trigger(); }, this);
  });
  on(Command::EmailProgramAuthor, [this] { SupportMessage::Ask(context_, windowTitle(), this); });
}

// F1 over a toolbar button opens that button's topic; otherwise the topic of
// the window and control that have the focus.
void MainFrame::ContextHelp() {
  std::string keyword = HelpWindow::TopicFor(QApplication::focusWidget());
  if (auto* button = qobject_cast<QToolButton*>(QApplication::widgetAt(QCursor::pos()))) {
    for (int i = 0; i < kCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      if (button->defaultAction() == actions_[command] && *FrameActions::HelpKeyword(command)) {
        keyword = FrameActions::HelpKeyword(command);
      }
    }
  }
  HelpWindow::ShowTopic(keyword);
}

void MainFrame::customEvent(QEvent* event) {
  if (event->type() == NumberedEvent::Type()) {
    const auto* numbered = static_cast<NumberedEvent*>(event);
    OnNumberedEvent(numbered->number(), numbered->parameter());
  } else if (event->type() == RelayEvent::Type()) {
    const auto* relay = static_cast<RelayEvent*>(event);
    if (relay->target) PostNumberedEvent(relay->target, relay->number, relay->parameter);
  }
}

void MainFrame::OnNumberedEvent(int number, uint8_t parameter) {
  if (!opened_) return;
  const OpenAudioWindows open = OpenWindows();
  switch (number) {
    case kEventEngineError:
      OnEngineError();
      return;
    case kEventDspOpened:
      OnDspOpened();
      break;
    case kEventDspClosed:
      idle_.Stop();
      states_.DspClosed(open);
      openDisplayCode_ = kNoDisplay;
      break;
    case kEventDisplayOpened:
      OnDisplaysChanged();
      return;
    case kEventDisplayClosed:
      if (open.dsp) OnDisplaysChanged();
      return;
    case kEventCwOpened:
      OnCwOpened();
      break;
    case kEventCwClosed:
      idle_.Stop();
      SetDisplayWindow(kNoDisplay);
      openDisplayCode_ = kNoDisplay;
      states_.CwClosed(open);
      break;
    case kEventLevel:
    case kEventRedraw:
      ForwardRedraw();
      return;
    case kEventFileState: {
      PlaybackActivity activity;
      {
        auto locked = context_.engine.Edit();
        const EngineParameters& p = locked.Parameters();
        activity.recordOn = p.recordOn != 0;
        activity.dspOutputToFile = p.dspOutputToFile != 0;
      }
      const ClientSlots& clients = context_.windows.clients();
      activity.dvkAudition = clients.IsFilled(Client::DvkAudition);
      activity.dvkSend = clients.IsFilled(Client::DvkSend);
      activity.dtmfSend = clients.IsFilled(Client::DtmfSend);
      if (states_.FileStateChanged(open, activity, FileInputMode())) idle_.Stop();
      break;
    }
    case kEventRecorderOpened:
      OnRecorderOpened();
      break;
    case kEventRecorderClosed:
      idle_.Stop();
      states_.RecorderClosed(open);
      break;
    case kEventDisplayResized:
      states_.DisplayResized();
      ApplyCommandStates();
      return;
    case kEventAudioSetupNeeded:
      OnAudioSetupNeeded();
      return;
    case kEventInputStarted:
      states_.FileInputRuns();
      idle_.Start();
      break;
    case kEventInputDone:
      idle_.Stop();
      return;
    case kEventWizardOpened:
      states_.WizardOpened();
      break;
    case kEventWizardClosed:
      if (parameter == 1) audioSetupDone_ = true;
      states_.WizardClosed(open);
      OnWizardClosed();
      break;
    case kEventSwitchOrientation:
      SwitchOrientation();
      return;
    case kEventDecoderChanged:
      RewriteStatusBar();
      return;
    case kEventAlertKey:
      OnFunctionKey(parameter);
      return;
    default:
      return;
  }
  ApplyCommandStates();
  AfterCommandChange();
}

OpenAudioWindows MainFrame::OpenWindows() const {
  const ClientSlots& clients = context_.windows.clients();
  return {clients.IsFilled(Client::DspControl), clients.IsFilled(Client::Recorder),
          clients.IsFilled(Client::CwControl), clients.IsFilled(Client::WizardCheck)};
}

bool MainFrame::FileInputMode() {
  auto locked = context_.engine.Edit();
  return locked->fileInputMode != 0;
}

void MainFrame::ApplyCommandStates() {
  for (int i = 0; i < kCommandCount; ++i) {
    const auto command = static_cast<Command>(i);
    actions_[command]->setEnabled(states_.Enabled(command));
    actions_[command]->setVisible(states_.Visible(command));
  }
  QAction* site = actions_[Command::VisitWebSite];
  const bool hasSite = !WebSite().isEmpty();
  site->setEnabled(site->isEnabled() && hasSite);
  site->setToolTip(hasSite ? WebSite() : tr(kNoWebSite));
  site->setStatusTip(site->toolTip());
  for (QObject* holder : site->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) menu->setToolTipsVisible(true);
  }
}

QString MainFrame::WebSite() const {
  return QString::fromStdString(context_.settings.Get(kWebSiteSetting)).trimmed();
}

// After each command change: the idle-panel rule, the status bar, a redraw.
void MainFrame::AfterCommandChange() {
  UpdateIdlePanel();
  RewriteStatusBar();
  update();
}

void MainFrame::UpdateIdlePanel() {
  const bool audio = OpenWindows().Any();
  if (!audio && idlePanel_ == nullptr) {
    auto* panel = new IdlePanel(centralWidget(), WebSite());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    connect(panel, &IdlePanel::MailRequested, this,
            [this] { actions_[Command::EmailProgramAuthor]->trigger(); });
    connect(panel, &IdlePanel::UpdateCheckRequested, this,
            [this] { actions_[Command::WebUpdates]->trigger(); });
    idlePanel_ = panel;
    panel->show();
    CentreChildren();
  } else if (audio && idlePanel_ != nullptr) {
    idlePanel_->close();
  }
}

void MainFrame::RewriteStatusBar() {
  StatusInputs in;
  std::string dtmf;
  std::string ctcss;
  {
    auto locked = context_.engine.Edit();
    const EngineParameters& p = locked.Parameters();
    in.dspOutputToFile = p.dspOutputToFile;
    in.recordOn = p.recordOn;
    in.suspendState = p.suspendState;
    in.dtmfDecodeOn = p.dtmfDecodeOn;
    in.ctcssDecodeOn = p.ctcssDecodeOn;
    dtmf = locked.DtmfLine();
    ctcss = locked.CtcssText();
    in.dtmfStandard = locked.Settings().dtmfDetector == DetectorKind::kStandard;
    in.ctcssStandard = locked.Settings().ctcssDetector == DetectorKind::kStandard;
  }
  const OpenAudioWindows open = OpenWindows();
  in.dspOpen = open.dsp;
  in.recorderOpen = open.recorder;
  in.dtmfLine = dtmf;
  in.ctcssText = ctcss;
  status_.Show(StatusZoneTexts(in));
}

void MainFrame::NoteOnStatusBar(const QString& text) {
  // Long enough to be read after looking away, in milliseconds.
  constexpr int kStatusNoteTime = 15000;
  statusBar()->showMessage(text, kStatusNoteTime);
}

void MainFrame::NotAvailableYet(Command command) {
  QString text = actions_[command]->text();
  if (text.isEmpty()) text = actions_[command]->toolTip();
  text = text.section('\t', 0, 0).remove('&');
  (void)context_.messages.ShowText(Severity::kNotice, text.toStdString(),
                                   "This window is not available yet.");
}

// Ctrl+F2..F10 start the program of that key; F2..F10 go to the DSP window.
void MainFrame::OnFunctionKey(int code) {
  if (code >= kFirstFunctionKey + kCtrlKeyOffset && code <= kLastFunctionKey + kCtrlKeyOffset) {
    transmit_.RunFunctionKeyProgram(code);
    return;
  }
  if (code >= kFirstFunctionKey && code <= kLastFunctionKey) {
    (void)context_.windows.Post(Client::DspControl, kEventAlertKey, static_cast<uint8_t>(code));
  }
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_F2 && key <= Qt::Key_F10) {
    int code = kFirstFunctionKey + (key - Qt::Key_F2);
    if (event->modifiers() & Qt::ControlModifier) code += kCtrlKeyOffset;
    OnFunctionKey(code);
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || isMinimized()) return;
  ForwardWindowState(isMaximized() ? kEventMaximised : kEventRestored);
}

void MainFrame::ForwardWindowState(int number) {
  for (Client client : {Client::DspControl, Client::SpeechControl, Client::CwControl,
                        Client::Recorder, Client::WizardCheck}) {
    (void)context_.windows.Post(client, number);
  }
  if (idlePanel_ != nullptr) PostNumberedEvent(idlePanel_, number);
  CentreChildren();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  CentreChildren();
}

// The DSP window, the display and the idle panel sit centred across the frame.
void MainFrame::CentreChildren() {
  const int width = centralWidget()->width();
  const auto centre = [width](QWidget* child, int y) {
    if (child == nullptr || child->isWindow()) return;
    child->move((width - child->width()) / 2 + 1, y);
  };
  centre(context_.windows.Window(Client::DspControl), 0);
  centre(context_.windows.Window(Client::SpeechControl), 0);
  if (auto* cw = qobject_cast<CwControlWindow*>(context_.windows.Window(Client::CwControl)))
    cw->Recentre();
  if (QWidget* display = context_.windows.Window(WindowSlot::Display)) PlaceBelowDsp(*display);
  if (idlePanel_ != nullptr) {
    centre(idlePanel_, std::max(0, (centralWidget()->height() - idlePanel_->height()) / 2));
  }
}

void MainFrame::closeEvent(QCloseEvent* event) {
  idle_.Stop();
  CloseOtherWindows();
  if (Status saved = placement_.Save(*this, kProcedure); !saved) {
    (void)context_.messages.ShowText(Severity::kNotice, IniFile::kLockErrorTitle, saved.message());
  }
  if (idlePanel_ != nullptr) idlePanel_->close();
  transmit_.Disconnect();
  opened_ = false;
  options_.engineHost.SetFrame(nullptr);
  context_.windows.Unregister(Client::MainFrame);
  QMainWindow::closeEvent(event);
}

// Each window is asked to close and waited for until its slot is clear, in
// the order that lets the engine's clients go before the tools.
void MainFrame::CloseOtherWindows() {
  WindowRegistry& windows = context_.windows;
  const auto closeSlot = [&windows](WindowSlot slot) {
    CloseAndWait(windows.Window(slot),
                 [&windows, slot] { return windows.Window(slot) == nullptr; });
  };
  const auto closeClient = [&windows](Client client) {
    CloseAndWait(windows.Window(client),
                 [&windows, client] { return !windows.clients().IsFilled(client); });
  };
  closeSlot(WindowSlot::Display);
  closeSlot(WindowSlot::CwDisplay);
  for (Client client :
       {Client::SpeechControl, Client::DspControl, Client::Recorder, Client::CwControl,
        Client::DvkSend, Client::DvkAudition, Client::WizardLevel, Client::WizardCheck,
        Client::DtmfSend, Client::CdPlayer}) {
    closeClient(client);
  }
  closeSlot(WindowSlot::ProgramKeys);
  closeSlot(WindowSlot::LogBook);
  CloseReferenceWindows(*this);
  CloseBandPlanWindow(*this);
}

}  // namespace sonarch
