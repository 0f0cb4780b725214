#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_parameters.h"
#include "tones/detector_kind.h"

namespace sonarch {

// What radio-batch was asked to do, as typed. Frequencies stay in Hz until
// the sample rate is known.
struct BatchSwitches {
  enum class Command {
    kProcess,
    kDemo,
    kDecode,
    kSendCw,
    kImportSchedule,
    kImportAdif,
    kExportAdif,
    kExtract,
    kDtmfClip,
    kListDevices,
    kLive,
    kHelp,
    kVersion
  };
  struct Band {
    double start = 0;
    double width = 0;
  };

  Command command = Command::kProcess;
  std::vector<std::string> files;
  std::optional<uint32_t> rate;
  std::string preset;                    // a receive preset of the presets file
  std::string txPreset;                  // a transmit preset
  std::string decode;                    // cw, dtmf or ctcss
  std::optional<DetectorKind> detector;  // for dtmf and ctcss; classic when not given
  std::string sendText;                  // --send-cw's text, --dtmf-clip's digit
  std::string extractFolder;             // where --extract installs the delivered data files
  std::string input, output;             // --live's devices, by the names --list-devices shows
  std::optional<int> seconds;            // how long --live runs; until Ctrl+C when not given
  uint8_t charWpm = 18;                  // the keyer's speeds for --send-cw
  uint8_t wordWpm = 13;
  bool agc = false, eq = false, notch = false, peak = false;
  std::optional<int> nrStages, nrDelay, squelch;
  std::optional<double> rejectBelow, rejectAbove;
  std::optional<Band> pass1, pass2, rejectBand;
  bool tx = false, txAgc = false;
  std::optional<std::array<float, 7>> txEq;
  std::optional<int> gate, compressLevel, compressRatio, limit;
};

struct ParsedSwitches {
  BatchSwitches switches;
  std::string error;  // empty when the command line was understood
};

ParsedSwitches ParseBatchSwitches(std::span<const std::string_view> args);

// Sets the engine parameters the switches ask for, on top of what `params`
// holds (a preset, or all off), converting Hz to bins at `sampleRate` by the
// DSP window's rules.
void ApplyBatchSwitches(const BatchSwitches& switches, uint32_t sampleRate,
                        EngineParameters& params);

extern const std::string_view kBatchUsage;

}  // namespace sonarch
