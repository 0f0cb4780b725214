#include "ui/transmit/hardware_interface_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "platform/rig/hamlib_rig.h"
#include "ui/common/control_tip.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"
#include "ui/common/window_placement.h"
#include "ui/transmit/frame_transmit.h"

namespace sonarch {
namespace {

constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The raw HID devices a CM108 sound card shows as.
std::vector<std::string> HidDevices() {
  std::vector<std::string> devices;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    if (entry.path().filename().string().starts_with("hidraw"))
      devices.push_back(entry.path().string());
  }
  std::ranges::sort(devices);
  return devices;
}

// "host:port" with a port a server can listen on.
bool IsHostAndPort(const QString& text) {
  const QUrl url(QStringLiteral("tcp://") + text);
  return url.isValid() && !url.host().isEmpty() && url.port() > 0 && url.path().isEmpty();
}

QComboBox* DeviceBox(const char* name, const QString& tip, const std::vector<std::string>& devices,
                     const std::string& stored) {
  auto* box = new QComboBox;
  box->setObjectName(name);
  box->setEditable(true);
  SetTip(*box, tip);
  for (const std::string& device : devices) box->addItem(QString::fromStdString(device));
  box->setCurrentText(
      QString::fromStdString(stored.empty() && !devices.empty() ? devices.front() : stored));
  return box;
}

}  // namespace

HardwareInterfaceWindow::HardwareInterfaceWindow(UiContext& context, FrameTransmit& transmit,
                                                 std::vector<std::string> ports, QWidget* parent)
    : QDialog(parent),
      context_(context),
      transmit_(transmit),
      method_(new QComboBox),
      pages_(new QStackedWidget),
      problem_(new QLabel) {
  setObjectName(QString::fromUtf8(kProcedure.data(), kProcedure.size()));
  setWindowTitle(tr("Hardware Interface Selection"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpWindow::SetTopic(*this, kHelpKeyword);
  context_.windows.Fill(WindowSlot::HardwareInterface, this);

  const PttChoice stored = StoredPttChoice(context_.settings);
  method_->setObjectName("METHOD");
  SetTip(*method_, tr("How the computer keys the transmitter"));
  method_->addItems({tr("Serial RTS"), tr("Serial DTR"), tr("CAT (rig model, port, speed)"),
                     tr("CM108 GPIO"), tr("Rig server (host:port)")});
  // The serial methods share their page.
  pages_->addWidget(SerialPage(ports));
  pages_->addWidget(CatPage(ports, stored));
  pages_->addWidget(Cm108Page(stored));
  pages_->addWidget(ServerPage(stored));
  const auto showPage = [this](int method) {
    pages_->setCurrentIndex(std::max(0, method - 1));
    problem_->hide();
  };
  connect(method_, &QComboBox::currentIndexChanged, this, showPage);
  method_->setCurrentIndex(static_cast<int>(stored.method));
  showPage(method_->currentIndex());

  auto* prompt = new QLabel(tr("&Method"));
  prompt->setBuddy(method_);
  problem_->setObjectName("PROBLEM");
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: darkred"));
  problem_->hide();

  auto* ok = new QPushButton(tr("&OK"));
  ok->setObjectName("OK");
  SetTip(*ok, tr("Close window and save settings"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &HardwareInterfaceWindow::Save);
  auto* help = new QPushButton(tr("&Help"));
  help->setObjectName("HELP");
  SetTip(*help, tr("Help on the hardware interface"));
  connect(help, &QPushButton::clicked, this, [] { HelpWindow::ShowTopic(kHelpKeyword); });

  auto* layout = new QGridLayout(this);
  layout->addWidget(prompt, 0, 0);
  layout->addWidget(method_, 0, 1, 1, 2);
  layout->addWidget(pages_, 1, 0, 1, 3);
  layout->addWidget(problem_, 2, 0, 1, 3);
  layout->addWidget(ok, 3, 1);
  layout->addWidget(help, 3, 2);
  layout->setColumnStretch(1, 1);
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Restore(*this, kProcedure);
}

HardwareInterfaceWindow::~HardwareInterfaceWindow() {
  if (context_.windows.Window(WindowSlot::HardwareInterface) == this)
    context_.windows.Clear(WindowSlot::HardwareInterface);
}

QWidget* HardwareInterfaceWindow::SerialPage(std::vector<std::string> ports) {
  const std::string device = StoredPttDevice(context_.settings);
  if (!device.empty() && std::ranges::find(ports, device) == ports.end()) ports.push_back(device);
  port_ = new QComboBox;
  port_->setObjectName("PORT");
  SetTip(*port_, tr("Serial port that keys the transmitter (RTS or DTR)"));
  port_->addItem(tr("None"), QString());
  for (const std::string& path : ports) {
    const QString text = QString::fromStdString(path);
    port_->addItem(text, text);
  }
  port_->setCurrentIndex(std::max(0, port_->findData(QString::fromStdString(device))));
  port_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("&Serial Port"), port_);
  return page;
}

QWidget* HardwareInterfaceWindow::CatPage(const std::vector<std::string>& ports,
                                          const PttChoice& stored) {
  search_ = new QLineEdit;
  search_->setObjectName("SEARCH");
  search_->setClearButtonEnabled(true);
  search_->setPlaceholderText(tr("Maker or model"));
  SetTip(*search_, tr("Show only the rig models whose maker or model contains this"));
  models_ = new QListWidget;
  models_->setObjectName("RIGMODEL");
  SetTip(*models_, tr("Rig model, by maker and model, as Hamlib knows it"));
  for (const RigModel& rig : HamlibRigModels()) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 %2").arg(QString::fromStdString(rig.maker),
                                                                 QString::fromStdString(rig.model)),
                                     models_);
    item->setData(Qt::UserRole, rig.number);
    if (rig.number == stored.rigModel) models_->setCurrentItem(item);
  }
  connect(search_, &QLineEdit::textChanged, this, &HardwareInterfaceWindow::FilterModels);
  rigPort_ = DeviceBox("RIGPORT", tr("Port the rig's CAT commands go to"), ports,
                       stored.method == PttMethod::kCat ? stored.device : std::string());
  speed_ = new QComboBox;
  speed_->setObjectName("RIGSPEED");
  SetTip(*speed_, tr("Serial speed of the rig's CAT port"));
  speed_->addItem(tr("Rig's default"), 0);
  for (const int speed : kSpeeds) speed_->addItem(QString::number(speed), speed);
  speed_->setCurrentIndex(std::max(0, speed_->findData(stored.speed)));

  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("Sea&rch"), search_);
  form->addRow(tr("Rig mo&del"), models_);
  form->addRow(tr("&Port"), rigPort_);
  form->addRow(tr("S&peed"), speed_);
  return page;
}

QWidget* HardwareInterfaceWindow::Cm108Page(const PttChoice& stored) {
  cm108_ =
      DeviceBox("CM108", tr("Raw HID device of the CM108 sound card whose GPIO keys"), HidDevices(),
                stored.method == PttMethod::kCm108 ? stored.device : std::string());
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("&Device"), cm108_);
  return page;
}

QWidget* HardwareInterfaceWindow::ServerPage(const PttChoice& stored) {
  server_ = new QLineEdit(QString::fromStdString(stored.server));
  server_->setObjectName("SERVER");
  server_->setPlaceholderText(QStringLiteral("localhost:4532"));
  SetTip(*server_, tr("Host and port of the rig server"));
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(tr("Rig &server"), server_);
  return page;
}

void HardwareInterfaceWindow::FilterModels(const QString& search) {
  for (int row = 0; row < models_->count(); ++row) {
    QListWidgetItem* item = models_->item(row);
    item->setHidden(!item->text().contains(search, Qt::CaseInsensitive));
  }
}

PttChoice HardwareInterfaceWindow::Choice() const {
  PttChoice choice;
  choice.method = static_cast<PttMethod>(method_->currentIndex());
  switch (choice.method) {
    case PttMethod::kSerialRts:
    case PttMethod::kSerialDtr:
      choice.device = port_->currentData().toString().toStdString();
      break;
    case PttMethod::kCat:
      if (const QListWidgetItem* item = models_->currentItem(); item && !item->isHidden())
        choice.rigModel = item->data(Qt::UserRole).toInt();
      choice.device = rigPort_->currentText().trimmed().toStdString();
      choice.speed = speed_->currentData().toInt();
      break;
    case PttMethod::kCm108:
      choice.device = cm108_->currentText().trimmed().toStdString();
      break;
    case PttMethod::kRigServer:
      choice.server = server_->text().trimmed().toStdString();
      break;
  }
  return choice;
}

void HardwareInterfaceWindow::Refuse(const QString& why, QWidget& focus) {
  QApplication::beep();
  problem_->setText(why);
  problem_->show();
  adjustSize();
  focus.setFocus();
}

// A serial "None" is stored as it is; any other choice only once it has
// opened, else the beep and the reason, and the choice stays open.
void HardwareInterfaceWindow::Save() {
  const PttChoice choice = Choice();
  if (choice.method == PttMethod::kCat && choice.rigModel == 0)
    return Refuse(tr("Choose the rig model."), *models_);
  if (choice.method == PttMethod::kCm108 && choice.device.empty())
    return Refuse(tr("Give the CM108 sound card's device."), *cm108_);
  if (choice.method == PttMethod::kRigServer &&
      !IsHostAndPort(QString::fromStdString(choice.server)))
    return Refuse(tr("Give the rig server as host:port, such as localhost:4532."), *server_);
  if (Chosen(choice)) {
    if (const std::string why = transmit_.TestOpen(choice); !why.empty()) {
      QWidget* where[] = {port_, port_, rigPort_, cm108_, server_};
      return Refuse(QString::fromStdString(why), *where[static_cast<int>(choice.method)]);
    }
  }
  if (Status stored = StorePttChoice(context_.settings, choice); !stored) {
    (void)context_.messages.Show(kProgramErrorMessage, {}, stored.message());
    return;
  }
  (void)context_.settings.Save();
  transmit_.ConnectRig();
  close();
}

bool HardwareInterfaceWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void HardwareInterfaceWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

void HardwareInterfaceWindow::closeEvent(QCloseEvent* event) {
  (void)WindowPlacement(IniFile(context_.dataFolder / kWindowPositionsFile))
      .Save(*this, kProcedure);
  context_.windows.Clear(WindowSlot::HardwareInterface);
  QDialog::closeEvent(event);
}

}  // namespace sonarch
