/*
 * Tests the lock-probe command line: how ParseProbeCommandLine reads a path, a mode and an
 * optional debug switch, how ProgramName derives a name, the usage text PrintUsage writes to a
 * Console, and how CheckProbePath checks a path against a real temporary folder. Each table row
 * prints through its PrintTo, so a failure names the arguments or the path.
 */
#include "lockprobe/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "probe_folder.h"

namespace sonarch {
namespace {

// One argument list and what parsing must give; mode, debug and level are checked only when the
// line is understood.
struct LineCase {
  std::vector<std::string_view> args;
  bool understood;
  ProbeMode mode;
  bool debug;
  int level;
};

void PrintTo(const LineCase& c, std::ostream* out) {
  for (const std::string_view arg : c.args) *out << '"' << arg << "\" ";
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, IsReadAsTyped) {
  const LineCase& c = GetParam();
  const auto line = ParseProbeCommandLine(c.args);
  ASSERT_EQ(line.has_value(), c.understood);
  if (!line) return;
  EXPECT_EQ(line->mode, c.mode);
  EXPECT_EQ(line->debug, c.debug);
  EXPECT_EQ(line->debugLevel, c.level);
  // The path is always the argument before the mode, whether or not a switch comes first.
  EXPECT_EQ(line->path, c.args[c.args.size() - 2]);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(LineCase{{}, false, {}, false, -1}, LineCase{{"/srv/"}, false, {}, false, -1},
                      LineCase{{"/srv/", "AUTO", "more"}, false, {}, false, -1},
                      LineCase{{"/srv/", "FAST"}, false, {}, false, -1},
                      LineCase{{"/srv/", "auto"}, true, ProbeMode::kAuto, false, -1},
                      LineCase{{"/srv/", "Auto2"}, true, ProbeMode::kAuto2, false, -1},
                      LineCase{{"/srv/x", "replace"}, true, ProbeMode::kReplace, false, -1},
                      LineCase{{"/srv/x", "APPEND"}, true, ProbeMode::kAppend, false, -1},
                      LineCase{{"/srv/x", "modify"}, true, ProbeMode::kModify, false, -1},
                      LineCase{{"/srv/x", "READ"}, true, ProbeMode::kRead, false, -1},
                      LineCase{{"-d", "/srv/", "AUTO"}, true, ProbeMode::kAuto, true, -1},
                      LineCase{{"-d3", "/srv/", "AUTO"}, true, ProbeMode::kAuto, true, 3},
                      LineCase{{"-dx", "/srv/", "AUTO"}, false, {}, false, -1},
                      // Only a third argument is taken for the switch.
                      LineCase{{"-data/", "AUTO"}, true, ProbeMode::kAuto, false, -1}));

// The folder and a trailing .exe are dropped and the rest is upper-cased.
TEST(ProgramName, IsTheUpperCaseNameWithoutFolderOrExe) {
  EXPECT_EQ(ProgramName("/usr/local/bin/LockProbe32"), "LOCKPROBE32");
  EXPECT_EQ(ProgramName("./lockprobe.exe"), "LOCKPROBE");
  EXPECT_EQ(ProgramName("LockProbe32"), "LOCKPROBE32");
}

TEST(Usage, NamesTheProgramAndTheLinuxPathForms) {
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  PrintUsage(console, "LOCKPROBE32");
  const std::string text = out.str();
  // find returning 0 means the text starts with the usage line naming the program.
  EXPECT_EQ(text.find("Common Usage:\n       LOCKPROBE32 {PATH} {MODE}\n"), 0U);
  EXPECT_NE(text.find("ending in a slash, like these:\n     /path/\n     /mnt/server/vol/path/\n"),
            std::string::npos);
  EXPECT_NE(text.find("run a 2nd copy of LOCKPROBE32 from the other\n"), std::string::npos);
  EXPECT_NE(text.find("But 99% of the time"), std::string::npos);
  EXPECT_TRUE(text.ends_with("See LOCKPROBE.TXT for detailed instructions.\n"));
}

struct PathCase {
  std::string path;  // {D} stands for the folder, without its slash
  ProbeMode mode;
  std::string testFile;  // empty when refused
  std::string message;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.path;
}

class ProbePath : public ::testing::TestWithParam<PathCase> {};

// Replaces every occurrence of {D}, so a message can name the folder more than once.
std::string Expand(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find("{D}")) != std::string::npos;) text.replace(at, 3, folder);
  return text;
}

TEST_P(ProbePath, IsCheckedBeforeAnyTest) {
  test::ProbeFolder folder;
  // ProbeFolder's path ends in a slash; dropping it gives the {D} form.
  const std::string dir = folder.path().substr(0, folder.path().size() - 1);
  // A plain file for the rows that use it as a test file, or wrongly as a folder.
  std::ofstream(dir + "/plain") << "x";
  const PathCase& c = GetParam();
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  const auto files = CheckProbePath(Expand(c.path, dir), c.mode, console);
  // An accepted path prints nothing; a refused one prints exactly its error line.
  EXPECT_EQ(out.str(), Expand(c.message, dir));
  ASSERT_EQ(files.has_value(), !c.testFile.empty());
  if (!files) return;
  EXPECT_EQ(files->testFile, Expand(c.testFile, dir));
  // A semaphore file is named only in kAuto2 mode, always LOCKPROBE.SEM in the folder.
  EXPECT_EQ(files->semaphoreFile,
            c.mode == ProbeMode::kAuto2 ? Expand("{D}/LOCKPROBE.SEM", dir) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProbePath,
    ::testing::Values(PathCase{"{D}/", ProbeMode::kAuto, "{D}/LOCKPROBE.TMP", ""},
                      PathCase{"{D}/", ProbeMode::kAuto2, "{D}/LOCKPROBE.TMP", ""},
                      PathCase{"{D}/plain", ProbeMode::kModify, "{D}/plain", ""},
                      PathCase{"{D}/new", ProbeMode::kAuto2, "{D}/new", ""},
                      PathCase{"{D}", ProbeMode::kAuto, "",
                               "ERROR: directory spec \"{D}\" should end in a slash.\n"},
                      PathCase{"{D}/plain/", ProbeMode::kAuto, "",
                               "ERROR: \"{D}/plain\" is a file, not a directory.\n"},
                      PathCase{"{D}/LOCKPROBE.SEM", ProbeMode::kAuto2, "",
                               "ERROR: don't specify LOCKPROBE.SEM as the test file.\n"},
                      PathCase{"/" + std::string(64, 'p') + "/", ProbeMode::kAuto, "",
                               "ERROR: Path too long:\n\"/" + std::string(64, 'p') + "/\"\n"},
                      // 65 characters are allowed.
                      PathCase{"/" + std::string(63, 'p') + "/", ProbeMode::kAuto,
                               "/" + std::string(63, 'p') + "/LOCKPROBE.TMP", ""}));

}  // namespace
}  // namespace sonarch
