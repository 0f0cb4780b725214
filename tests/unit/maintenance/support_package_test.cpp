#include "maintenance/support_package.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/catalogue/table_catalogue.h"
#include "data/data_test_support.h"

namespace sonarch {
namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(SupportPackage, HoldsTheFilesInOrderLeavingOutMissingAndEmptyOnes) {
  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages(sink);
  const auto& data = folder.path();
  Write(data / "User Info.txt", UserInfoText("Veltrane Sonarch"));
  Write(data / "CompInfo.txt", "");  // empty: left out
  Write(data / "RADIO.INI", "[Window]\n");
  // SETTINGS.INI and AutoRepair.INI are missing.
  Write(data / "Upgrade.log", std::string("binary\0bytes", 12));
  Write(data / "radio Stops.log", "stopped\n");
  Write(data / "ABCError.log", "error\n");
  Write(data / "unrelated.txt", "not packed\n");
  const auto package = data / SupportPackage::kFileName;
  Write(package, "an old package that is no table");

  const auto packed =
      SupportPackage::Build(package, SupportPackage::Candidates(data, "radio"), messages);
  ASSERT_TRUE(packed.has_value());
  const std::vector<std::string> expected{"User Info.txt", "RADIO.INI", "Upgrade.log",
                                          "radio Stops.log", "ABCError.log"};
  EXPECT_EQ(*packed, expected);

  DataTable table(CatalogueTable("BLOB"), messages);
  table.SetFileName(package.string());
  ASSERT_TRUE(table.Open().ok());
  table.ClearOrder();
  std::vector<std::string> names;
  while (table.Next().ok()) {
    const std::string name = table.Buffer().Text("FILENAME");
    names.push_back(name);
    std::ifstream in(data / name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(table.Buffer().Blob("FILEBLOB"), bytes) << name;
  }
  EXPECT_EQ(names, expected);
}

TEST(SupportPackage, CandidatesFollowTheListedOrder) {
  const auto files = SupportPackage::Candidates("/data", "radio");
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.filename().string());
  EXPECT_EQ(names,
            (std::vector<std::string>{"User Info.txt", "CompInfo.txt", "RADIO.INI", "SETTINGS.INI",
                                      "AutoRepair.INI", "Upgrade.log", "radio Messages.log",
                                      "radio Stops.log", "radio Asserts.log", "ABCError.log"}));
}

// Subject and body travel as arguments of their own, shell characters and all.
TEST(SupportPackage, MailCommandIsAnArgumentList) {
  const std::string title = "Veltrane Sonarch; rm -rf ~ $(id) `id`";
  EXPECT_EQ(MailCommand("help@veltrane.example", title, title + "\n",
                        std::filesystem::path("/home/op/it's/ProgramInfo.")),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", title, "--body",
                                      title + "\n", "--attach", "/home/op/it's/ProgramInfo.",
                                      "help@veltrane.example"}));
  EXPECT_EQ(MailCommand("help@veltrane.example", "s", "b\n", std::nullopt),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "s", "--body", "b\n",
                                      "help@veltrane.example"}));
}

TEST(SupportPackage, OnlyPlainAddressesAreMailed) {
  for (const auto& [address, plain] :
       std::vector<std::pair<std::string, bool>>{{"help@veltrane.example", true},
                                                 {"", false},
                                                 {"nobody", false},
                                                 {"--attach=/etc/shadow@x", false},
                                                 {"a@b, c@d", false},
                                                 {"@host", false},
                                                 {"user@", false}}) {
    EXPECT_EQ(IsMailAddress(address), plain) << address;
  }
}

}  // namespace
}  // namespace sonarch
