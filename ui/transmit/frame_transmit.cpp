#include "ui/transmit/frame_transmit.h"

#include <QMetaObject>

#include "platform/serial/serial_port_names.h"
#include "ui/transmit/program_launcher.h"

namespace sonarch {
namespace {

constexpr uint16_t kNoInterface = 1062;
constexpr uint16_t kCannotOpen = 1063;
constexpr uint16_t kTimedOut = 1070;
constexpr int kFirstProgramKey = 625;  // Ctrl+F2
constexpr int kLastProgramKey = 633;   // Ctrl+F10

}  // namespace

std::string StoredPttDevice(const SettingsStore& settings) {
  return PortDevice(settings.Text("ComPort"));
}

std::string TestOpenPort(SerialPorts& ports, const std::string& device) {
  return ports.Open(device).error;
}

FrameTransmit::FrameTransmit(UiContext& context, SerialPorts& ports, QObject* owner,
                             std::function<void(const QString&)> statusLine, VoiceKeyer& voiceKeyer)
    : context_(context),
      ports_(ports),
      owner_(owner),
      statusLine_(std::move(statusLine)),
      ptt_(context.engine, ports),
      voiceKeyer_(voiceKeyer) {
  ptt_.OnTimeout([this] {
    QMetaObject::invokeMethod(
        owner_, [this] { TimedOut(); }, Qt::QueuedConnection);
  });
}

void FrameTransmit::ForgetUnusablePort() {
  const std::string device = StoredPttDevice(context_.settings);
  if (device.empty()) return;
  const std::string why = TestOpenPort(ports_, device);
  if (why.empty()) return;
  ReportFailure(QStringLiteral("Push-to-talk port forgotten: %1").arg(QString::fromStdString(why)));
  (void)context_.settings.Set("ComPort", std::string());
}

bool FrameTransmit::OpenPttPort() {
  ptt_.SetTimeout(std::chrono::seconds(context_.settings.Get<uint16_t>("TxTimeout")));
  std::string why;
  switch (ptt_.Open(StoredPttDevice(context_.settings), &why)) {
    case PttOpen::kOpened:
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

void FrameTransmit::ClosePttPort() {
  ptt_.Close();
}

void FrameTransmit::SetTransmitMode(bool on) {
  ptt_.SetTransmitMode(on);
}

void FrameTransmit::RunFunctionKeyProgram(int keyCode) {
  if (keyCode < kFirstProgramKey || keyCode > kLastProgramKey) return;
  const std::string key = "F" + std::to_string(keyCode - kFirstProgramKey + 2) + "Prg";
  RunProgram(QString::fromStdString(context_.settings.Text(key)));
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

void FrameTransmit::TimedOut() {
  const std::string seconds = std::to_string(context_.settings.Get<uint16_t>("TxTimeout"));
  (void)context_.messages.Show(kTimedOut, {}, seconds);
}

}  // namespace sonarch
