#include "ui/transmit/frame_transmit.h"

#include <QMetaObject>
#include <algorithm>
#include <array>

#include "data/startup/preserved_settings.h"
#include "platform/serial/serial_port_names.h"
#include "ui/transmit/program_launcher.h"
#include "ui/transmit/rig_opening.h"

namespace sonarch {
namespace {

constexpr uint16_t kNoInterface = 1062;
constexpr uint16_t kCannotOpen = 1063;
constexpr uint16_t kTimedOut = 1070;
// The methods as "PttMethod" stores them, in the order of PttMethod.
constexpr std::array<std::string_view, 5> kMethodKeys = {"RTS", "DTR", "CAT", "CM108", "SERVER"};
constexpr int kFirstProgramKey = 625;  // Ctrl+F2
constexpr int kLastProgramKey = 633;   // Ctrl+F10

}  // namespace

std::string StoredPttDevice(const SettingsStore& settings) {
  return PortDevice(settings.Get(kComPortSetting));
}

PttChoice StoredPttChoice(const SettingsStore& settings) {
  const auto key = std::ranges::find(kMethodKeys, settings.Get(kPttMethodSetting));
  PttChoice choice;
  choice.method = static_cast<PttMethod>(key == kMethodKeys.end() ? 0 : key - kMethodKeys.begin());
  switch (choice.method) {
    case PttMethod::kSerialRts:
    case PttMethod::kSerialDtr:
      choice.device = StoredPttDevice(settings);
      break;
    case PttMethod::kCat:
      choice.rigModel = static_cast<int>(settings.Get(kRigModelSetting));
      choice.device = settings.Get(kRigPortSetting);
      choice.speed = static_cast<int>(settings.Get(kRigSpeedSetting));
      break;
    case PttMethod::kCm108:
      choice.device = settings.Get(kCm108DeviceSetting);
      break;
    case PttMethod::kRigServer:
      choice.server = settings.Get(kRigServerSetting);
      break;
  }
  return choice;
}

Status StorePttChoice(SettingsStore& settings, const PttChoice& choice) {
  // The method's own values first: a value refused (a path too long, say)
  // leaves the stored method keying as it did.
  Status stored = Status::Ok();
  switch (choice.method) {
    case PttMethod::kSerialRts:
    case PttMethod::kSerialDtr:
      stored = settings.Set(kComPortSetting, choice.device);
      break;
    case PttMethod::kCat:
      stored = settings.Set(kRigPortSetting, choice.device);
      if (stored) stored = settings.Set(kRigModelSetting, choice.rigModel);
      if (stored) stored = settings.Set(kRigSpeedSetting, choice.speed);
      break;
    case PttMethod::kCm108:
      stored = settings.Set(kCm108DeviceSetting, choice.device);
      break;
    case PttMethod::kRigServer:
      stored = settings.Set(kRigServerSetting, choice.server);
      break;
  }
  if (!stored) return stored;
  return settings.Set(kPttMethodSetting,
                      std::string(kMethodKeys[static_cast<size_t>(choice.method)]));
}

// The monitor's news arrive on its own thread; the windows hear of them on
// the owner's.
FrameTransmit::FrameTransmit(UiContext& context, SerialPorts& ports, QObject* owner,
                             std::function<void(const QString&)> statusLine, VoiceKeyer& voiceKeyer)
    : context_(context),
      lines_(ports),
      owner_(owner),
      statusLine_(std::move(statusLine)),
      ptt_(context.engine, lines_),
      voiceKeyer_(voiceKeyer) {
  ptt_.OnTimeout([this] {
    QMetaObject::invokeMethod(
        owner_, [this] { TimedOut(); }, Qt::QueuedConnection);
  });
  ptt_.OnLost([this](const std::string& why) {
    QMetaObject::invokeMethod(
        owner_, [this, why] { Lost(why); }, Qt::QueuedConnection);
  });
  ptt_.OnReading([this](const RigReading& reading) {
    QMetaObject::invokeMethod(
        owner_,
        [this, reading] {
          if (ptt_.IsOpen()) readout_.Set(reading);
        },
        Qt::QueuedConnection);
  });
}

void FrameTransmit::ForgetUnusablePort() {
  const PttChoice choice = StoredPttChoice(context_.settings);
  if (choice.method != PttMethod::kSerialRts && choice.method != PttMethod::kSerialDtr) return;
  if (choice.device.empty()) return;
  const std::string why = lines_.Open(choice).error;
  if (why.empty()) return;
  ReportFailure(QStringLiteral("Push-to-talk port forgotten: %1").arg(QString::fromStdString(why)));
  context_.Store(kComPortSetting, std::string());
}

bool FrameTransmit::OpenPttPort() {
  ptt_.SetTimeout(std::chrono::seconds(context_.settings.Get(kTxTimeoutSetting)));
  const PttChoice choice = StoredPttChoice(context_.settings);
  if (ptt_.IsOpen() && opened_ == choice) return true;  // a rig held for its readings
  std::string why;
  switch (OpenLine(choice, &why)) {
    case PttOpen::kOpened:
      opened_ = choice;
      return true;
    case PttOpen::kNoInterface:
      (void)context_.messages.Show(kNoInterface);
      return false;
    case PttOpen::kCannotOpen:
      ReportFailure(QStringLiteral("Push-to-talk port: %1").arg(QString::fromStdString(why)));
      (void)context_.messages.Show(kCannotOpen);
      return false;
  }
  return false;
}

bool FrameTransmit::Keyed() {
  return ptt_.IsOpen() && context_.engine.Edit()->allowTx != 0;
}

// A rig read for its frequency and mode stays open, unkeyed; a rig chosen
// while transmitting was allowed is read from now on.
void FrameTransmit::ClosePttPort() {
  if (HoldsForReadings()) {
    ptt_.PttOff();
    return;
  }
  Disconnect();
  ConnectRig();
}

bool FrameTransmit::HoldsForReadings() {
  return ptt_.IsOpen() && ReadsRig(opened_.method) && opened_ == StoredPttChoice(context_.settings);
}

bool FrameTransmit::TransmitAllowed() {
  return context_.engine.Edit()->allowTx != 0;
}

void FrameTransmit::ConnectRig() {
  if (TransmitAllowed() && ptt_.IsOpen()) return;
  const PttChoice choice = StoredPttChoice(context_.settings);
  if (HoldsForReadings()) return;
  Disconnect();
  if (!ReadsRig(choice.method) || !Chosen(choice)) return;
  std::string why;
  if (OpenLine(choice, &why) == PttOpen::kOpened) {
    opened_ = choice;
    return;
  }
  ReportFailure(QStringLiteral("Rig not read: %1").arg(QString::fromStdString(why)));
}

void FrameTransmit::Disconnect() {
  ptt_.Close();
  readout_.Set(std::nullopt);
}

std::string FrameTransmit::TestOpen(const PttChoice& choice) {
  if (ptt_.IsOpen() && opened_ == choice) return {};
  const bool lineInUse = TransmitAllowed() && ptt_.IsOpen();
  if (HoldsForReadings() && !TransmitAllowed()) Disconnect();
  OpenedPtt opened = OpenUnderProgress(lines_, choice, Window());
  if (!opened.error.empty() || lineInUse || !ReadsRig(choice.method)) return opened.error;
  // A rig that answered can take a second or two to open, and it would be
  // opened again for its readings as soon as the choice is stored.
  Disconnect();
  std::string why;
  if (ptt_.Adopt(std::move(opened), &why) == PttOpen::kOpened) opened_ = choice;
  return why;
}

PttOpen FrameTransmit::OpenLine(const PttChoice& choice, std::string* why) {
  Disconnect();
  if (!Chosen(choice)) return PttOpen::kNoInterface;
  return ptt_.Adopt(OpenUnderProgress(lines_, choice, Window()), why);
}

QWidget* FrameTransmit::Window() const {
  return qobject_cast<QWidget*>(owner_.data());
}

void FrameTransmit::SetTransmitMode(bool on) {
  ptt_.SetTransmitMode(on);
}

void FrameTransmit::RunFunctionKeyProgram(int keyCode) {
  if (keyCode < kFirstProgramKey || keyCode > kLastProgramKey) return;
  const int key = kFirstSettingsFunctionKey + (keyCode - kFirstProgramKey);
  RunProgram(QString::fromStdString(context_.settings.Get(FunctionKeySetting(key).program)));
}

void FrameTransmit::RunProgram(const QString& program) {
  if (program.isEmpty()) return;
  if (const QString why = LaunchProgram(program); !why.isEmpty())
    ReportFailure(QStringLiteral("Program %1: %2").arg(program, why));
}

void FrameTransmit::ReportFailure(const QString& what) {
  context_.messages.Log(what.toStdString());
  if (statusLine_) statusLine_(what);
}

// The line is gone and transmit mode has ended; the operator hears why.
void FrameTransmit::Lost(const std::string& why) {
  readout_.Set(std::nullopt);
  ReportFailure(QStringLiteral("Push-to-talk line lost: %1").arg(QString::fromStdString(why)));
  (void)context_.messages.Show(kCannotOpen);
}

void FrameTransmit::TimedOut() {
  const std::string seconds = std::to_string(context_.settings.Get(kTxTimeoutSetting));
  (void)context_.messages.Show(kTimedOut, {}, seconds);
}

}  // namespace sonarch
