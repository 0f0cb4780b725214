// radio-batch: the engine without windows. Processes recordings exactly as
// the DSP control window would and reports what it did.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/batch_adif.h"
#include "app/batch_devices.h"
#include "app/batch_run.h"
#include "app/batch_switches.h"
#include "app/batch_tones.h"

int main(int argc, char** argv) {
  using sonarch::BatchSwitches;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const sonarch::ParsedSwitches parsed = sonarch::ParseBatchSwitches(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "radio-batch: %s\n\n%s", parsed.error.c_str(),
                 sonarch::kBatchUsage.data());
    return 2;
  }
  switch (parsed.switches.command) {
    case BatchSwitches::Command::kHelp:
      std::fputs(sonarch::kBatchUsage.data(), stdout);
      return EXIT_SUCCESS;
    case BatchSwitches::Command::kVersion:
      std::puts("radio-batch " SONARCH_VERSION);
      return EXIT_SUCCESS;
    case BatchSwitches::Command::kDemo:
      return sonarch::ProcessDemo();
    case BatchSwitches::Command::kListDevices:
      return sonarch::ListDevices(stdout);
    case BatchSwitches::Command::kLive:
      return sonarch::RunLive(parsed.switches);
    case BatchSwitches::Command::kExtract:
      return sonarch::ExtractShippedData(parsed.switches.extractFolder);
    case BatchSwitches::Command::kProcess:
      return sonarch::PrintReport(sonarch::ProcessRecording(parsed.switches));
    case BatchSwitches::Command::kDecode:
      return sonarch::DecodeFile(
          *sonarch::ParseDecodeKind(parsed.switches.decode), parsed.switches.files[0], stdout,
          parsed.switches.detector.value_or(sonarch::DetectorKind::kClassic));
    case BatchSwitches::Command::kImportSchedule:
      return sonarch::ImportSchedule(parsed.switches.files[0], parsed.switches.files[1]);
    case BatchSwitches::Command::kImportAdif:
      return sonarch::ImportAdifFile(parsed.switches.files[0], parsed.switches.files[1]);
    case BatchSwitches::Command::kExportAdif:
      return sonarch::ExportAdifFile(parsed.switches.files[0], parsed.switches.files[1]);
    case BatchSwitches::Command::kSendCw:
      return sonarch::SendCw(parsed.switches.sendText, parsed.switches.files[0],
                             parsed.switches.charWpm, parsed.switches.wordWpm);
    case BatchSwitches::Command::kDtmfClip:
      return sonarch::WriteDtmfClip(parsed.switches.sendText[0], parsed.switches.files[0]);
  }
  return EXIT_FAILURE;
}
