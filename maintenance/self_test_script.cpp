/*
 * Prepares the file-sharing self-test. TableFolders collects the distinct folders that hold the
 * program's table files, and SelfTestScript writes a shell script that runs the probe in each of
 * them, appending all of its output to one report. ShellQuoted keeps every path a single shell
 * word.
 */
#include "maintenance/self_test_script.h"

#include <algorithm>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/preserved_settings.h"
#include "data/upgrade/safe_file.h"

namespace sonarch {
namespace {

// Tables whose file the operator chooses, by the setting that names it.
const SettingKey<std::string>* FileSetting(std::string_view prefix) {
  // The three band-plan tables share one setting; any prefix not listed here uses its catalogue
  // default file.
  if (prefix == "LOG") return &kLogbookFileSetting;
  if (prefix == "BANDPLAN" || prefix == "BANDS" || prefix == "OPMODES")
    return &kBandPlanFileSetting;
  if (prefix == "ILGA") return &kIlgDataFileSetting;
  return nullptr;
}

}  // namespace

std::vector<std::filesystem::path> TableFolders(const std::filesystem::path& dataFolder,
                                                const SettingsStore& settings) {
  std::vector<std::filesystem::path> folders;
  for (const TableDef& def : Catalogue()) {
    const SettingKey<std::string>* setting = FileSetting(def.prefix);
    const std::string name = setting != nullptr && settings.Has(*setting)
                                 ? settings.Get(*setting)
                                 : std::string(def.defaultFile);
    // A table with no file name has nothing to test.
    if (name.empty()) continue;
    std::error_code error;
    const std::filesystem::path file =
        std::filesystem::canonical(dataFolder / DataTable::FilePart(name), error);
    if (error || !std::filesystem::is_regular_file(file, error)) continue;
    // A linear search drops repeats while keeping the first-seen catalogue order.
    if (std::ranges::find(folders, file.parent_path()) == folders.end()) {
      folders.push_back(file.parent_path());
    }
  }
  return folders;
}

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen): "it's" gives 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The tool takes paths of at most 65 characters, so each run starts in its
// folder and tests "./"; the line before names the folder in the report.
std::string SelfTestScript::Text(const std::filesystem::path& probe,
                                 const std::vector<std::filesystem::path>& folders,
                                 const std::filesystem::path& report) {
  const std::string out = ShellQuoted(report.string());
  // rm -f runs first so the report holds only this run; "--" keeps a path starting with a dash
  // from reading as an option.
  std::string text = "#!/bin/sh\nrm -f -- " + out + "\n";
  for (const std::filesystem::path& folder : folders) {
    // The subshell keeps each cd local to its line; printf '%s\n' prints the folder name verbatim
    // even if it holds % or backslashes.
    text += "(cd -- " + ShellQuoted(folder.string()) + " && printf '%s\\n' " +
            ShellQuoted("=== " + folder.string()) + " && exec " + ShellQuoted(probe.string()) +
            " ./ AUTO) >> " + out + " 2>&1\n";
  }
  return text;
}

bool SelfTestScript::Write(const std::filesystem::path& folder, const std::filesystem::path& probe,
                           const std::vector<std::filesystem::path>& folders) {
  const std::filesystem::path script = folder / kFileName;
  if (!WriteFileSafely(script, Text(probe, folders, folder / kReportName))) return false;
  std::error_code error;
  // Adds execute bits for owner, group and others to whatever the written file already has; if
  // this step fails, Write returns false although the script was written.
  std::filesystem::permissions(script,
                               std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add, error);
  return !error;
}

}  // namespace sonarch
