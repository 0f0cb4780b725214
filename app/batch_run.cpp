#include "app/batch_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "data/catalogue/data_table.h"
#include "data/catalogue/preset_record.h"
#include "data/catalogue/schedule_import.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/data_folder.h"
#include "data/startup/error_catalogue.h"
#include "data/upgrade/shipped_container.h"
#include "engine/file_processing.h"
#include "engine/wave_file_format.h"
#include "platform/audio/demo_signal.h"
#include "settings/preset_book.h"
#include "settings/receive_settings.h"
#include "settings/transmit_settings.h"
#include "tones/analysis_frame.h"

namespace sonarch {

namespace {

// The steady carrier of the demo recording, heard from 0 to 40 s.
constexpr double kDemoCarrierHz = 1800;

// The share of a steady tone in the signal between 5 and 30 s, in dB: the
// tone's power by its least-squares fit against the whole power there.
double ToneShareDb(std::span<const int16_t> samples, uint32_t rate, double hz) {
  const std::size_t first = std::min<std::size_t>(samples.size(), 5 * rate);
  const std::size_t last = std::min<std::size_t>(samples.size(), 30 * rate);
  double c = 0, s = 0, total = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    c += samples[i] * std::cos(phase);
    s += samples[i] * std::sin(phase);
    total += static_cast<double>(samples[i]) * samples[i];
  }
  const auto n = static_cast<double>(last - first);
  const double tone = 2 * (c * c + s * s) / n;
  return 10 * std::log10(std::max(tone, 1e-12) / std::max(total, 1e-12));
}

int Peak(std::span<const int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Loads a preset of the presets file in the data folder into `params`, as
// the DSP window (receive) or the speech window (transmit) loads it.
bool LoadPreset(const std::string& name, bool transmit, uint32_t rate, EngineParameters& p,
                std::string& error) {
  StderrSink sink;
  ErrorCatalogue messages(sink);
  const std::filesystem::path folder = ResolveDataFolder();
  if (!EnterDataFolder(folder).ok()) {
    error = "cannot use the data folder " + folder.string();
    return false;
  }
  (void)InstallShippedFiles(folder, messages);  // a failure has been shown; the open below names it
  DataTable table(CatalogueTable("PRE"), messages);
  if (!table.Open().ok()) {
    error = "cannot open the presets file " + table.FileName();
    return false;
  }
  const std::optional<PresetRecord> preset =
      PresetBook(table, transmit ? kTransmitPresets : kReceivePresets).Find(name);
  if (!preset) {
    error = std::string("no ") + (transmit ? "transmit" : "receive") + " preset \"" + name +
            "\" in " + table.FileName();
    return false;
  }
  if (transmit) {
    p.txMode = 1;
    LoadTransmitPreset(*preset, p);
    return true;
  }
  const ReceiveRules rules(rate);
  ReceiveSettings settings = rules.Open(p);
  rules.Load(settings, *preset);
  rules.Apply(settings, p, StageChange::kKeepsDelay);
  return true;
}

const char* FormatName(const WaveFileFormat& f) {
  return f.channels == 1 ? "mono" : f.channels == 2 ? "stereo" : "multi-channel";
}

}  // namespace

bool PrepareParameters(const BatchSwitches& switches, uint32_t rate, EngineParameters& params,
                       std::string& error) {
  if (!switches.preset.empty() && !LoadPreset(switches.preset, false, rate, params, error))
    return false;
  if (!switches.txPreset.empty() && !LoadPreset(switches.txPreset, true, rate, params, error))
    return false;
  ApplyBatchSwitches(switches, rate, params);
  return true;
}

BatchReport ProcessRecording(const BatchSwitches& switches) {
  // Loading a preset enters the data folder, so the files are named absolutely first.
  BatchReport report;
  report.input = std::filesystem::absolute(switches.files[0]);
  report.output = std::filesystem::absolute(switches.files[1]);
  const std::filesystem::path& in = report.input;
  const std::filesystem::path& out = report.output;
  // Written under a temporary name and renamed when complete, so nothing
  // half-written is ever left under the output's name.
  std::filesystem::path partial = out;
  partial += ".part";

  // The output is written under a new name and renamed over the old: over
  // the input that would lose the recording, and over anything but a file
  // (a device node, say) it would replace what was there.
  std::error_code ignored;
  if (std::filesystem::equivalent(in, out, ignored)) {
    report.error = "the output " + out.string() + " is the input; name another file";
    return report;
  }
  if (std::filesystem::exists(out, ignored) && !std::filesystem::is_regular_file(out, ignored)) {
    report.error = "the output " + out.string() + " is not a file; radio-batch writes only files";
    return report;
  }

  report.rate = switches.rate.value_or(EngineSettings{}.sampleRate);
  EngineParameters params;
  if (!PrepareParameters(switches, report.rate, params, report.error)) return report;

  const auto start = std::chrono::steady_clock::now();
  const FileRun run = ProcessWaveFile(in, partial, report.rate, params);
  report.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.format = run.format;
  report.frames = run.frames;
  report.blocks = run.blocks;

  std::error_code failure;
  if (!run.error.empty()) {
    std::filesystem::remove(partial, failure);
    report.error = run.error + " (" + (run.outputFailed ? out : in).string() + ")";
    return report;
  }
  std::filesystem::rename(partial, out, failure);
  if (failure) report.error = "cannot write " + out.string() + ": " + failure.message();
  return report;
}

int PrintReport(const BatchReport& report) {
  if (!report.error.empty()) {
    std::fprintf(stderr, "radio-batch: %s\n", report.error.c_str());
    return EXIT_FAILURE;
  }
  const WaveFileData input = ReadWaveFile(report.input);
  const WaveFileData output = ReadWaveFile(report.output);
  const double seconds =
      static_cast<double>(report.frames) / std::max(report.format.samplesPerSec, 1u);
  std::printf("Input: %s, %u-bit %s PCM at %u Hz, %u frames (%.1f s, processed at %u Hz)\n",
              report.input.c_str(), report.format.bitsPerSample, FormatName(report.format),
              report.format.samplesPerSec, report.frames, seconds, report.rate);
  std::printf("Output: %s, %zu samples\n", report.output.c_str(), output.samples.size());
  std::printf("Blocks processed: %zu of %d new samples\n", report.blocks, kNewSamples);
  std::printf("Peak level in: %d, out: %d\n", Peak(input.samples), Peak(output.samples));
  std::printf("Elapsed: %.3f s (%.0f x real time)\n", report.elapsed,
              seconds / std::max(report.elapsed, 1e-9));
  return EXIT_SUCCESS;
}

int ProcessDemo() {
  const std::filesystem::path in = "demo-in.wav";
  const std::filesystem::path out = "demo-out.wav";
  const std::vector<int16_t> demo = MakeDemoSignal();
  std::string error;
  if (!WriteMonoWaveFile(in, kDemoSampleRate, demo, error)) {
    std::fprintf(stderr, "radio-batch: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  // A first evening's receive chain: the noise reduction at the stages most
  // operators settle on, the notch for the carrier, and AGC to even it out.
  BatchSwitches chain;
  chain.files = {in.string(), out.string()};
  chain.rate = kDemoSampleRate;
  chain.nrStages = 24;
  chain.notch = true;
  chain.agc = true;
  std::printf(
      "Demo: %s, the built-in receiver recording (band noise, a carrier at %.0f Hz,\n"
      "Morse, DTMF and a CTCSS tone), through noise reduction (24 stages), the\n"
      "automatic notch and AGC into %s.\n",
      in.string().c_str(), kDemoCarrierHz, out.string().c_str());
  const BatchReport report = ProcessRecording(chain);
  const int result = PrintReport(report);
  if (result != EXIT_SUCCESS) return result;
  const std::vector<int16_t> processed = ReadWaveFile(out).samples;
  const double before = ToneShareDb(demo, kDemoSampleRate, kDemoCarrierHz);
  const double after = ToneShareDb(processed, kDemoSampleRate, kDemoCarrierHz);
  std::printf("Carrier at %.0f Hz: %.1f dB of the signal before, %.1f dB after (%.1f dB lower)\n",
              kDemoCarrierHz, before, after, before - after);
  std::printf("Listen to both files to hear the difference.\n");
  return EXIT_SUCCESS;
}

int ImportSchedule(const std::filesystem::path& in, const std::filesystem::path& out) {
  ImportReport report;
  if (Status imported = ImportScheduleText(in, out, report); !imported) {
    std::fprintf(stderr, "radio-batch: %s\n", imported.message().c_str());
    return EXIT_FAILURE;
  }
  std::printf("%s\n", report.Summary(out.string(), report.skipped.size()).c_str());
  return EXIT_SUCCESS;
}

int ExtractShippedData(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "radio-batch: cannot make %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return EXIT_FAILURE;
  }
  StderrSink sink;
  ErrorCatalogue messages(sink);
  if (!InstallShippedFiles(folder, messages)) return EXIT_FAILURE;  // the messages name the cause
  std::printf("radio-batch: the delivered data files are in %s\n", folder.c_str());
  return EXIT_SUCCESS;
}

}  // namespace sonarch
