#pragma once

#include <filesystem>
#include <string>

#include "app/batch_switches.h"
#include "engine/engine_parameters.h"
#include "engine/wave_file_format.h"

namespace sonarch {

// What a processing run did, for the operator.
struct BatchReport {
  std::string error;  // empty on success
  std::filesystem::path input;
  std::filesystem::path output;
  WaveFileFormat format;
  uint32_t frames = 0;
  uint32_t rate = 0;
  std::size_t blocks = 0;
  double elapsed = 0;  // seconds
};

// The parameters a processing run uses: the presets named, then the
// switches on top, frequencies reckoned at `rate`. False, with the reason in
// `error`, when a preset cannot be loaded.
bool PrepareParameters(const BatchSwitches& switches, uint32_t rate, EngineParameters& params,
                       std::string& error);
// Processes IN.wav into OUT.wav through the receive (or transmit) chain, as
// the DSP window's file mode would, without a sound card.
BatchReport ProcessRecording(const BatchSwitches& switches);
// Prints the report, reading both files for their levels. Returns the exit code.
int PrintReport(const BatchReport& report);

// Writes the built-in demo recording to "demo-in.wav" in the current folder,
// processes it through a typical receive chain into "demo-out.wav" and reports
// what the chain did to the carrier it contains.
int ProcessDemo();

// Converts a semicolon-separated schedule list into a schedule file and
// reports the entries written and every line left out. Returns the exit code.
int ImportSchedule(const std::filesystem::path& in, const std::filesystem::path& out);
// Installs the delivered data files from the program's data container into
// `folder`, as the main window does when it opens.
int ExtractShippedData(const std::string& folder);

}  // namespace sonarch
