/*
 * Runs the two ADIF batch commands against a log book file. Import reads and parses the whole ADIF
 * file before the log book is opened, then adds its contacts, with country lookup only when the
 * prefix list is in the data folder. Export walks the log book in call-sign order, builds the
 * complete ADIF text in memory and hands it to WriteFileSafely in one call. Both open the log book
 * through LogBookFile, which wires the data folder's upgrade log, recovery records and version
 * file into the version manager. Each failure prints one line to stderr and returns EXIT_FAILURE.
 */
#include "app/batch_adif.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/logbook/adif_contacts.h"
#include "data/startup/data_folder.h"
#include "data/startup/error_catalogue.h"
#include "data/startup/startup_sequence.h"
#include "data/startup/time_text.h"
#include "data/upgrade/safe_file.h"
#include "data/upgrade/table_version_manager.h"

namespace sonarch {
namespace {

// The log book file, open, in this program's layout: an earlier layout is
// converted as the desktop program converts it, with its bookkeeping in
// the data folder.
class LogBookFile {
 public:
  // Members are built in declaration order, not in the order written here. folder_ comes first, so
  // it is resolved before upgradeLog_, recovery_ and versions_ take it. sink_ precedes messages_,
  // and table_ is last, after messages_. Reordering the fields would hand members references to
  // objects not yet built.
  explicit LogBookFile(const std::filesystem::path& file)
      : folder_(ResolveDataFolder()),
        upgradeLog_(folder_),
        upgradeMessages_(messages_, upgradeLog_),
        recovery_(folder_, "radio-batch"),
        versions_(folder_, std::string(StartupSequence::kProductVersion)),
        services_{upgradeMessages_, recovery_, versions_} {
    // Only the name is set here; the file is not touched until Open.
    table_.SetFileName(file.string());
  }

  // The error_code form of create_directories throws nothing, and its error is not checked. Only
  // the result of OpenWithUpgrade decides, and any result other than kOpened counts as failure.
  [[nodiscard]] bool Open() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return TableVersionManager(table_, services_).OpenWithUpgrade() == OpenResult::kOpened;
  }

  DataTable& table() { return table_; }
  ErrorCatalogue& messages() { return messages_; }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  StderrSink sink_;
  ErrorCatalogue messages_{sink_};
  UpgradeLog upgradeLog_;
  UpgradeMessages upgradeMessages_;
  RecoveryRecords recovery_;
  VersionInfoFile versions_;
  UpgradeServices services_;
  DataTable table_{CatalogueTable("LOG"), messages_};
};

}  // namespace

int ImportAdifFile(const std::filesystem::path& log, const std::filesystem::path& in) {
  // The file is read whole before the stream is checked. An unopened stream yields empty text, so
  // the is_open test afterwards still catches a missing file.
  std::ifstream file(in, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  if (!file.is_open() || file.bad()) {
    std::fprintf(stderr, "radio-batch: %s cannot be read\n", in.c_str());
    return EXIT_FAILURE;
  }
  AdifDocument document;
  // A problem in the ADIF text ends the run here, before the log book is opened or converted.
  if (const auto problem = ReadAdif(text, document)) {
    std::fprintf(stderr, "radio-batch: %s could not be imported: %s\n", in.c_str(),
                 problem->c_str());
    return EXIT_FAILURE;
  }
  LogBookFile book(log);
  if (!book.Open()) return EXIT_FAILURE;  // the messages said why
  // The prefix list names the country of a call sign, when it is there.
  const std::filesystem::path prefixes =
      book.folder() / std::string(CatalogueTable("CALLPRE").defaultFile);
  // The lookup starts empty and is passed on only if Load succeeded; otherwise the import gets
  // nullptr and names no countries.
  CallsignLookup lookup({});
  const bool looksUp = std::filesystem::exists(prefixes) &&
                       CallsignLookup::Load(prefixes.string(), book.messages(), lookup).ok();
  const AdifImport result = ImportAdifContacts(book.table(), document, looksUp ? &lookup : nullptr,
                                               [](size_t, size_t) { return true; });
  if (!result.failure.ok()) {
    std::fprintf(stderr, "radio-batch: %s could not be imported: %s\n", in.c_str(),
                 result.failure.message.c_str());
    return EXIT_FAILURE;
  }
  std::printf("%s: %s\n", in.c_str(), result.Summary().c_str());
  return EXIT_SUCCESS;
}

int ExportAdifFile(const std::filesystem::path& log, const std::filesystem::path& out) {
  LogBookFile book(log);
  if (!book.Open()) return EXIT_FAILURE;
  DataTable& table = book.table();
  // The order is set before the first Next, so the walk below runs in call-sign order. A failure
  // here ends the run before any output exists.
  if (TableStatus ordered = table.SetOrder("KeyCallSign"); !ordered) {
    std::fprintf(stderr, "radio-batch: %s\n", ordered.message.c_str());
    return EXIT_FAILURE;
  }
  // The header is stamped with the current UTC time as YYYYMMDD HHMMSS.
  std::string text = AdifHeader(UtcTimeText(std::time(nullptr), "%Y%m%d %H%M%S"));
  size_t contacts = 0;
  TableStatus read;
  while ((read = table.Next()).ok()) {
    AppendAdifContact(table.Buffer(), text);
    ++contacts;
  }
  // kNotFound from Next is taken as the end of the table. Any other error means a record could not
  // be read, and then nothing is written to OUT.adi.
  if (read.error != TableError::kNotFound) {
    std::fprintf(stderr, "radio-batch: %s cannot be read: %s\n", log.c_str(), read.message.c_str());
    return EXIT_FAILURE;
  }
  if (Status written = WriteFileSafely(out, text); !written) {
    std::fprintf(stderr, "radio-batch: %s could not be written: %s\n", out.c_str(),
                 written.message().c_str());
    return EXIT_FAILURE;
  }
  std::printf("%zu contacts written to %s\n", contacts, out.c_str());
  return EXIT_SUCCESS;
}

}  // namespace sonarch
