#include "maintenance/computer_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "data/data_test_support.h"
#include "maintenance/system_facts.h"

namespace sonarch {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex wanted(pattern);
  for (const std::string& line : lines)
    if (std::regex_match(line, wanted)) return true;
  return false;
}

TEST(ComputerReport, HasEverySectionAndLabel) {
  TempFolder folder;
  const ReportInputs inputs{.screenResolution = "1024 x 768, 24 bits per pixel",
                            .mousePresent = false,
                            .generatingProgram = "Veltrane Sonarch Beta v2004.7.12.836",
                            .directories = {folder.path(), folder.path() / "gone"}};
  const auto lines = Lines(ComputerReport::Text(inputs));

  for (const char* section : {"COMPUTER", "Drive Info", "Directories in Use", "Program Modules"})
    EXPECT_TRUE(HasLine(lines, section)) << section;
  for (const char* label : {"Operating System",
                            "Version",
                            "Machine Name",
                            "Machine IP",
                            "Computer Name",
                            "User Name",
                            "Network User Name",
                            "Screen Resolution",
                            "Mouse Present",
                            "Processor/CPU",
                            "Slow Computer",
                            "Physical Memory",
                            "Available Physical Memory",
                            "Memory Usage Percentage",
                            "Process Virtual Memory",
                            "Available Virtual Memory",
                            "Available Drives",
                            "Windows Directory",
                            "Temporary Directory",
                            "Proxy Server\\(s\\)",
                            "Default E-mail Client",
                            "MAPI Client Available",
                            "Local Date",
                            "Local Time",
                            "Generating Program",
                            "=== Drive",
                            "Drive Type",
                            "Drive Ready",
                            "Physical Drive",
                            "Device Info",
                            "Drive Mapping",
                            "Total Space",
                            "Total Free Space",
                            "User Free Space",
                            "Volume Name",
                            "File System",
                            "Compressed Volume",
                            "File Compression",
                            "Long File Names",
                            "Case Sensitive",
                            "Preserves Case",
                            "=== Directory",
                            "Exists",
                            "=== Module",
                            "Company Name",
                            "Product Name",
                            "Product Version",
                            "File Version",
                            "File Comments",
                            "Private Build",
                            "Special Build",
                            "Loaded"}) {
    EXPECT_TRUE(HasLine(lines, std::string(label) + " = .*")) << label;
  }
  for (const char* figure : {"Physical Memory", "Available Physical Memory", "Total Space"})
    EXPECT_TRUE(HasLine(lines, std::string(figure) + " = [0-9]+ MB")) << figure;
  EXPECT_TRUE(HasLine(lines, "Screen Resolution = 1024 x 768, 24 bits per pixel"));
  EXPECT_TRUE(HasLine(lines, "Mouse Present = No"));
  EXPECT_TRUE(HasLine(lines, "=== Drive = /"));
  EXPECT_TRUE(HasLine(lines, "Product Name = libc"));

  // Each folder's block says whether it is there.
  const auto at = std::ranges::find(lines, "=== Directory = " + folder.path().string());
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "Exists = Yes");
  EXPECT_EQ(*(at + 3), "Exists = No");
}

TEST(ComputerReport, ProxiesAreShownWithoutTheirPasswords) {
  for (const auto& [address, shown] : std::vector<std::pair<std::string, std::string>>{
           {"http://proxy:3128/", "http://proxy:3128/"},
           {"http://op:s3cret@proxy:3128/", "http://proxy:3128/"},
           {"socks5://op:p@ss@proxy", "socks5://proxy"},
           {"op:secret@proxy:8080", "proxy:8080"},
           {"http://proxy/path@x", "http://proxy/path@x"}}) {
    EXPECT_EQ(WithoutCredentials(address), shown) << address;
  }
}

TEST(ComputerReport, LibraryVersionComesFromItsInstalledName) {
  TempFolder folder;
  std::ofstream(folder.path() / "libdemo.so.1.2.3") << "";
  std::filesystem::create_symlink("libdemo.so.1.2.3", folder.path() / "libdemo.so.1");
  EXPECT_EQ(ModuleVersion(folder.path() / "libdemo.so.1"), "1.2.3");
  EXPECT_EQ(ModuleVersion("/nowhere/libgone.so"), "");
}

}  // namespace
}  // namespace sonarch
