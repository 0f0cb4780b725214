// radio-batch runs the chains on the file's samples with no sound card; what
// it writes must be what the engine writes in the DSP window's file mode.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/startup/data_folder.h"
#include "data/startup/error_catalogue.h"
#include "data/upgrade/shipped_container.h"
#include "engine/audio_engine.h"
#include "engine/file_processing.h"
#include "platform/audio/demo_signal.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/mixer/mixer_devices.h"
#include "settings/preset_book.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// Stands in for the DSP window and the frame while the engine runs a file.
class FileHost final : public EngineHost, public EventTarget {
 public:
  void ShowEngineError(const std::string&) override {}
  void ShowInputFileDone() override { inputDone = true; }
  void NotifyEngineError() override { failed = true; }
  void RefreshDisplay(uint8_t) override {}
  void PostEvent(int, uint8_t) override {}

  bool inputDone = false;
  bool failed = false;
};

// The engine's file mode, paced by the stepped virtual card.
std::vector<int16_t> ThroughTheEngine(const fs::path& in, const fs::path& out, uint32_t rate,
                                      const EngineParameters& params) {
  VirtualSoundCard card(VirtualSoundCard::Pacing::kStepped);
  card.SetCollectPlayback(false);
  MixerDevices mixers(MixerDevices::Scope::kSimulatedOnly);
  ClientSlots clients;
  FileHost host;
  clients.Fill(Client::DspControl, &host);
  clients.Fill(Client::MainFrame, &host);
  AudioEngine engine(card, mixers, clients, host);
  {
    auto locked = engine.Edit();
    locked.Settings().sampleRate = rate;
    locked.Settings().dspWaveInputFile = in.string();
    locked.Settings().dspWaveOutputFile = out.string();
    locked.Parameters() = params;
    locked->fileInputMode = 1;
    locked->dspOutputToFile = 1;
  }
  engine.ResetDspFiles();
  EXPECT_TRUE(engine.InitEngine());
  while (!host.inputDone && !host.failed) {
    engine.PumpFileInput();
    card.Step(kNewSamples);
  }
  engine.ShutdownEngine();
  EXPECT_FALSE(host.failed);
  return ReadWaveFile(out).samples;
}

class BatchChainTest : public ::testing::Test {
 protected:
  BatchChainTest() {
    folder_ = fs::temp_directory_path() / ("sonarch-chain-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("SONARCH_HOME", (folder_ / "home").c_str(), 1);
  }
  ~BatchChainTest() override { fs::remove_all(folder_); }

  // The presets delivered with the program, of one kind.
  std::vector<std::string> DeliveredPresets(uint8_t kind) {
    StderrSink sink;
    ErrorCatalogue messages(sink);
    EXPECT_TRUE(EnterDataFolder(folder_ / "home").ok());
    EXPECT_TRUE(InstallShippedFiles(folder_ / "home", messages));
    DataTable table(CatalogueTable("PRE"), messages);
    EXPECT_TRUE(table.Open().ok());
    std::vector<std::string> names;
    for (const std::string& entry : PresetBook(table, kind).Names())
      names.emplace_back(PresetName(entry));
    return names;
  }

  void ExpectBothPathsAgree(const BatchSwitches& switches, const std::string& what) {
    SCOPED_TRACE(what);
    EngineParameters params;
    std::string error;
    ASSERT_TRUE(PrepareParameters(switches, kDemoSampleRate, params, error)) << error;
    EngineParameters forChain = params;
    const std::vector<int16_t> engine =
        ThroughTheEngine(in_, folder_ / "engine.wav", kDemoSampleRate, params);
    const FileRun run = ProcessWaveFile(in_, folder_ / "chain.wav", kDemoSampleRate, forChain);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const std::vector<int16_t> chain = ReadWaveFile(folder_ / "chain.wav").samples;
    ASSERT_EQ(chain.size(), engine.size());
    EXPECT_TRUE(chain == engine);
  }

  fs::path folder_;
  fs::path in_;
};

TEST_F(BatchChainTest, EveryDeliveredPresetMatchesTheEngineSampleForSample) {
  std::vector<int16_t> demo = MakeDemoSignal();
  demo.resize(20 * kDemoSampleRate);  // every part of the demo starts within 20 s
  in_ = folder_ / "demo.wav";
  std::string error;
  ASSERT_TRUE(WriteMonoWaveFile(in_, kDemoSampleRate, demo, error)) << error;

  const std::vector<std::string> receive = DeliveredPresets(kReceivePresets);
  const std::vector<std::string> transmit = DeliveredPresets(kTransmitPresets);
  ASSERT_GT(receive.size(), 1u);
  ASSERT_GT(transmit.size(), 1u);
  for (const std::string& name : receive) {
    BatchSwitches switches;
    switches.preset = name;
    ExpectBothPathsAgree(switches, "receive preset " + name);
  }
  for (const std::string& name : transmit) {
    BatchSwitches switches;
    switches.txPreset = name;
    ExpectBothPathsAgree(switches, "transmit preset " + name);
  }
  BatchSwitches everything;
  everything.agc = everything.eq = everything.notch = true;
  everything.nrStages = 40;
  everything.squelch = 2;
  everything.rejectBelow = 200;
  everything.rejectAbove = 3000;
  everything.rejectBand = BatchSwitches::Band{1750, 100};
  ExpectBothPathsAgree(everything, "every receive stage");
  BatchSwitches speech;
  speech.tx = speech.txAgc = true;
  speech.txEq = std::array<float, 7>{0.1f, 0.5f, 0.9f, 0.5f, 0.2f, 0.6f, 1.0f};
  speech.gate = 2;
  speech.compressLevel = 3;
  speech.compressRatio = 4;
  speech.limit = 5;
  ExpectBothPathsAgree(speech, "every transmit stage");
}

// A recording made at another rate than the chain's is resampled on both
// paths: the DSP window's file mode and radio-batch still agree sample for
// sample, and the output lasts as long as the input at the same pitch.
TEST_F(BatchChainTest, AFileAtAnotherRateKeepsItsLengthAndPitch) {
  constexpr uint32_t kFileRate = 44100;
  constexpr double kToneHz = 1000;
  std::vector<int16_t> tone(kFileRate);  // one second
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<int16_t>(
        8000 * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(i) / kFileRate));
  in_ = folder_ / "tone44100.wav";
  std::string error;
  ASSERT_TRUE(WriteMonoWaveFile(in_, kFileRate, tone, error)) << error;
  ExpectBothPathsAgree(BatchSwitches{}, "no stage");

  const WaveFileData out = ReadWaveFile(folder_ / "chain.wav");
  EXPECT_EQ(out.format.samplesPerSec, kDemoSampleRate);
  EXPECT_GE(out.samples.size(), kDemoSampleRate);
  EXPECT_LT(out.samples.size(), kDemoSampleRate + kNewSamples);
  int crossings = 0;
  for (std::size_t i = kDemoSampleRate / 4; i < 3 * kDemoSampleRate / 4; ++i)
    crossings += (out.samples[i - 1] < 0) != (out.samples[i] < 0);
  EXPECT_NEAR(crossings, kToneHz, 3);  // twice a cycle over half a second
}

// The output replaces its file when complete: never the input, never what is
// not a file, and a failure names the file that failed.
TEST_F(BatchChainTest, OutputsThatWouldDestroySomethingAreRefused) {
  const fs::path in = folder_ / "in.wav";
  std::string error;
  ASSERT_TRUE(WriteMonoWaveFile(in, kDemoSampleRate, std::vector<int16_t>(20000, 100), error));
  const auto run = [&](const fs::path& input, const fs::path& output) {
    BatchSwitches switches;
    switches.files = {input.string(), output.string()};
    return ProcessRecording(switches).error;
  };
  const auto size = fs::file_size(in);
  EXPECT_NE(run(in, in).find("is the input"), std::string::npos);
  EXPECT_NE(run(in, folder_ / "." / "in.wav").find("is the input"), std::string::npos);
  EXPECT_EQ(fs::file_size(in), size);
  EXPECT_EQ(ReadWaveFile(in).samples.size(), 20000u);

  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(run(in, fifo).find("is not a file"), std::string::npos);
  EXPECT_TRUE(fs::is_fifo(fifo));

  const std::string unwritable = run(in, folder_ / "no such folder" / "out.wav");
  EXPECT_NE(unwritable.find("no such folder"), std::string::npos) << unwritable;
  EXPECT_EQ(unwritable.find("(" + in.string() + ")"), std::string::npos) << unwritable;
}

}  // namespace
}  // namespace sonarch
