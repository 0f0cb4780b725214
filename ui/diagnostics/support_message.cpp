#include "ui/diagnostics/support_message.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <filesystem>

#include "data/catalogue/data_table.h"
#include "data/upgrade/safe_file.h"
#include "maintenance/computer_report.h"
#include "maintenance/program_runner.h"
#include "maintenance/support_package.h"
#include "maintenance/system_facts.h"
#include "ui/diagnostics/diagnostics_window.h"

namespace sonarch {
namespace {

constexpr uint16_t kEmailAuthor = 1049;
constexpr uint16_t kNoMailOfferFolder = 1090;
constexpr uint16_t kNoMail = 1091;

std::string ProgramStem() {
  return std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())
      .stem()
      .string();
}

// Builds the package afresh; empty when it could not be built (the table
// layer has told the operator why).
std::optional<std::filesystem::path> BuildPackage(UiContext& context, const QString& title) {
  const std::filesystem::path& folder = context.dataFolder;
  const std::filesystem::path package = folder / SupportPackage::kFileName;
  (void)DataTable::RemoveFile(package.string());
  if (!WriteFileSafely(folder / SupportPackage::kUserInfoName, UserInfoText(title.toStdString()))) {
    return std::nullopt;
  }
  const auto packed = SupportPackage::Build(
      package, SupportPackage::Candidates(folder, ProgramStem()), context.messages);
  if (!packed) return std::nullopt;
  return package;
}

}  // namespace

Status SupportMessage::RegisterAddress(SettingsStore& settings) {
  return settings.Register(kAddressSetting);
}

void SupportMessage::Ask(UiContext& context, const QString& title, QWidget* parent) {
  std::error_code error;
  std::filesystem::remove(context.dataFolder / ComputerReport::kFileName, error);
  switch (context.messages.YesNoCancel(kEmailAuthor)) {
    case Answer::kYes:
      if (!ComputerReport::Write(context.dataFolder / ComputerReport::kFileName,
                                 DiagnosticsWindow::ReportInputsFor(context, parent))) {
        context.messages.Log("The computer report could not be written");
      }
      Send(context, title, true);
      std::filesystem::remove(context.dataFolder / ComputerReport::kFileName, error);
      return;
    case Answer::kNo:
      Send(context, title, false);
      return;
    default:
      return;
  }
}

// The package stays where it is after the hand-over: the mail program may
// read the attachment only when the operator sends the message. The next
// package replaces it.
void SupportMessage::Send(UiContext& context, const QString& title, bool withPackage) {
  const std::string address = context.settings.Get(kAddressSetting);
  if (!IsMailAddress(address)) {
    (void)context.messages.Show(kProgramErrorMessage, {},
                                "The support address \"" + address + "\" is not a mail address.");
    return;
  }
  const std::optional<std::filesystem::path> package =
      withPackage ? BuildPackage(context, title) : std::nullopt;
  if (withPackage && !package) {
    (void)context.messages.Show(kProgramErrorMessage, {},
                                "The diagnostic information could not be packed.");
    return;
  }
  const std::vector<std::string> command =
      MailCommand(address, title.toStdString(), title.toStdString() + "\n", package);
  QStringList arguments;
  for (size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
  const bool handed = !DefaultMailClient().empty() && !FindOnPath(command[0]).empty() &&
                      QProcess::startDetached(QString::fromStdString(command[0]), arguments);
  if (handed) return;
  if (!package) {
    (void)context.messages.Show(kNoMail, {}, address);
  } else if (context.messages.Show(kNoMailOfferFolder, {}, address) == Answer::kYes) {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(context.dataFolder.string())));
  }
}

}  // namespace sonarch
