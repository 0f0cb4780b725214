#include "app/batch_adif.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "data/data_test_support.h"
#include "data/startup/error_catalogue.h"
#include "data/upgrade/table_file.h"
#include "data/upgrade/table_layouts.h"
#include "support/adif_records.h"

namespace sonarch {
namespace {

using test_support::AdifRecordsOf;

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::filesystem::path kFixture = SONARCH_FIXTURES "/adif/desktop_logger.adi";

// The data folder the program keeps its bookkeeping in, apart from the
// operator's own.
class BatchAdifTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SONARCH_HOME", folder_.File("home").c_str(), 1); }
  void TearDown() override { unsetenv("SONARCH_HOME"); }

  // Runs `sql` on the log book file directly.
  void Sql(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(log_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }

  TempFolder folder_;
  const std::filesystem::path log_ = folder_.path() / "Contest.ral";
};

TEST_F(BatchAdifTest, ImportAndExportCarryEveryFieldAndCountDuplicates) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(ImportAdifFile(log_, kFixture), EXIT_SUCCESS);
  EXPECT_EQ(ImportAdifFile(log_, kFixture), EXIT_SUCCESS);
  const std::filesystem::path out = folder_.path() / "out.adi";
  EXPECT_EQ(ExportAdifFile(log_, out), EXIT_SUCCESS);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("2 contacts added, 0 skipped as duplicates, 0 refused"), std::string::npos)
      << said;
  EXPECT_NE(said.find("0 contacts added, 2 skipped as duplicates, 0 refused"), std::string::npos)
      << said;
  EXPECT_NE(said.find("2 contacts written to " + out.string()), std::string::npos) << said;
  EXPECT_EQ(AdifRecordsOf(Read(out)), AdifRecordsOf(Read(kFixture)));
}

TEST_F(BatchAdifTest, AFailedImportLeavesTheLogBookAsItWas) {
  testing::internal::CaptureStdout();
  // Missing input: no log book is made for it.
  EXPECT_NE(ImportAdifFile(log_, folder_.path() / "missing.adi"), EXIT_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(log_));

  ASSERT_EQ(ImportAdifFile(log_, SONARCH_FIXTURES "/adif/classic_logger.adi"), EXIT_SUCCESS);
  const std::filesystem::path before = folder_.path() / "before.adi";
  ASSERT_EQ(ExportAdifFile(log_, before), EXIT_SUCCESS);

  // No ADIF at all.
  const std::filesystem::path text = folder_.path() / "list.csv";
  std::ofstream(text) << "CALL,NAME\nDL1ABC,Jo\n";
  EXPECT_NE(ImportAdifFile(log_, text), EXIT_SUCCESS);

  // The storage refuses the second contact of the file: the first one,
  // already written in the same transaction, goes too.
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON LogBook WHEN NEW.CALLSIGN LIKE 'EA8%' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  testing::internal::CaptureStderr();
  EXPECT_NE(ImportAdifFile(log_, kFixture), EXIT_SUCCESS);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused by the test"), std::string::npos);
  Sql("DROP TRIGGER refuse");

  const std::filesystem::path after = folder_.path() / "after.adi";
  ASSERT_EQ(ExportAdifFile(log_, after), EXIT_SUCCESS);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(AdifRecordsOf(Read(after)), AdifRecordsOf(Read(before)));
}

TEST_F(BatchAdifTest, ALogBookOfTheEarlierLayoutIsConvertedFirst) {
  StderrSink sink;
  ErrorCatalogue messages(sink);
  ASSERT_TRUE(CreateLayoutFile(log_, {&LayoutDef("LOG", 4)}, 4, messages).ok());
  testing::internal::CaptureStdout();
  EXPECT_EQ(ImportAdifFile(log_, kFixture), EXIT_SUCCESS);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("2 contacts added"), std::string::npos) << said;
}

}  // namespace
}  // namespace sonarch
