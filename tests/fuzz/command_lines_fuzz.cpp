// The command lines of the program and of LockProbe32, as typed. Whatever
// the text, splitting and reading it must not crash; a token the program's
// splitter keeps whole must come back whole when quoted again.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/startup/command_line.h"
#include "fuzz_input.h"
#include "lockprobe/command_line.h"
#include "lockprobe/console.h"

namespace {

// How a caller writes a token for the splitter: quoted, quotes doubled.
std::string Quoted(std::string_view token) {
  std::string text = "\"";
  for (const char c : token) text.append(c == '"' ? 2 : 1, c);
  return text + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const std::string_view text = fuzz::Text(data, size);
  const CommandLine line = CommandLine::Parse(text);
  for (const std::string_view name :
       {kSwitchRestart, kSwitchRestartRepair, kSwitchExtract, kSwitchCreate, kSwitchUpgradeAll}) {
    (void)line.HasSwitch(name);
  }
  (void)line.SwitchValue(kSwitchUpgrade, "");
  std::string again;
  for (const std::string& token : line.Tokens()) again += Quoted(token) + ' ';
  fuzz::Require(CommandLine::Parse(again).Tokens() == line.Tokens());

  std::vector<std::string_view> args;
  for (std::string_view rest = text; !rest.empty();) {
    const size_t end = rest.find('\n');
    args.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  (void)ProgramName(args.empty() ? std::string_view() : args.front());
  const auto probe = ParseProbeCommandLine(args);
  if (!probe) return 0;
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out);
  (void)CheckProbePath(probe->path, probe->mode, console);
  return 0;
}
