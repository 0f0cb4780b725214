/*
 * Gathers diagnostic files into one BLOB table and builds the mail command that sends it.
 * Candidates gives fixed paths in the data folder; Build creates the table afresh and inserts one
 * record per existing, non-empty file, returning nothing at the first failure.
 */
#include "maintenance/support_package.h"

#include <fstream>
#include <iterator>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/debug_log.h"
#include "data/startup/settings_store.h"
#include "data/upgrade/recovery_records.h"
#include "data/upgrade/upgrade_log.h"
#include "maintenance/computer_report.h"

namespace sonarch {

std::vector<std::filesystem::path> SupportPackage::Candidates(
    const std::filesystem::path& dataFolder, std::string_view programStem) {
  // The three developer-log paths come from DebugLog, named from the data folder and the program
  // stem.
  const DebugLog logs(dataFolder / programStem);
  return {dataFolder / kUserInfoName,
          dataFolder / ComputerReport::kFileName,
          dataFolder / "RADIO.INI",
          dataFolder / "SETTINGS.INI",
          dataFolder / RecoveryRecords::kFileName,
          dataFolder / UpgradeLog::kFileName,
          logs.file(LogKind::kMessages),
          logs.file(LogKind::kStops),
          logs.file(LogKind::kAsserts),
          dataFolder / "ABCError.log"};
}

std::optional<std::vector<std::string>> SupportPackage::Build(
    const std::filesystem::path& package, const std::vector<std::filesystem::path>& files,
    ErrorCatalogue& messages) {
  DataTable table(CatalogueTable("BLOB"), messages);
  table.SetFileName(package.string());
  if (!table.Create()) return std::nullopt;
  std::vector<std::string> packed;
  for (const std::filesystem::path& file : files) {
    std::error_code error;
    // Missing, non-regular or empty files are skipped rather than failing the build.
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) == 0)
      continue;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // Reading to the end sets eof, which is expected; a failed stream without eof means a read
    // error, and the whole package is abandoned.
    if (!in.good() && !in.eof()) return std::nullopt;
    // Each record is primed before its two fields are set; only the file name, not its folder, is
    // stored and reported.
    table.Prime();
    table.Buffer().Set("FILENAME", file.filename().string());
    table.Buffer().Set("FILEBLOB", std::move(bytes));
    if (!table.Insert()) return std::nullopt;
    packed.push_back(file.filename().string());
  }
  table.Close();
  return packed;
}

std::string UserInfoText(std::string_view title) {
  return std::string(title) + "\n";
}

bool IsMailAddress(std::string_view address) {
  const size_t at = address.find('@');
  // "a@b" passes; "@b", "a@", "-a@b" and "a b@c" fail, and quotes, commas, semicolons and angle
  // brackets are refused too.
  return !address.empty() && address.front() != '-' && at != std::string_view::npos && at > 0 &&
         at + 1 < address.size() &&
         address.find_first_of(" \t\r\n,;<>\"'") == std::string_view::npos;
}

std::vector<std::string> MailCommand(std::string_view address, std::string_view subject,
                                     std::string_view body,
                                     const std::optional<std::filesystem::path>& attachment) {
  std::vector<std::string> command{"xdg-email",          "--utf8", "--subject",
                                   std::string(subject), "--body", std::string(body)};
  if (attachment) {
    command.emplace_back("--attach");
    command.push_back(attachment->string());
  }
  // The address goes last, after every option.
  command.emplace_back(address);
  return command;
}

}  // namespace sonarch
