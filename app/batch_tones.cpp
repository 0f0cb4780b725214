#include "app/batch_tones.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "data/catalogue/morse_code_table.h"
#include "data/startup/data_folder.h"
#include "data/startup/message_sink.h"
#include "data/upgrade/shipped_container.h"
#include "engine/audio_engine.h"
#include "engine/wave_file_format.h"
#include "platform/audio/virtual_sound_card.h"
#include "platform/midi/sidetone.h"
#include "platform/mixer/mixer_devices.h"
#include "platform/timer/manual_clock.h"
#include "station/cw_station.h"
#include "tones/dtmf_clips.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

// The windows the batch program stands in for hear nothing.
class NoWindow final : public EventTarget {
 public:
  void PostEvent(int, uint8_t) override {}
};

class BatchHost final : public EngineHost {
 public:
  void ShowEngineError(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    failed = true;
  }
  void ShowInputFileDone() override { done = true; }
  void NotifyEngineError() override {}
  void RefreshDisplay(uint8_t) override {}

  bool done = false;
  bool failed = false;
};

// An engine on a stepped virtual card, with one window slot filled.
struct BatchEngine {
  explicit BatchEngine(Client window) { clients.Fill(window, &windowTarget); }
  ~BatchEngine() { engine.ShutdownEngine(); }

  // Selects the file as the engine's input; InitEngine follows.
  void UseInputFile(const fs::path& in) {
    {
      auto locked = engine.Edit();
      locked.Settings().dspWaveInputFile = in.string();
      locked->fileInputMode = 1;
      locked->fileIoActive = 1;
    }
    engine.ResetDspFiles();
  }

  // Runs the file through, calling `afterBlock` after every block, until the
  // engine reports the file done or, in the CW mode (which never does), for
  // a while after its end so the decoder sees the last character out. False
  // when the engine stopped on an error (already shown on stderr).
  template <typename AfterBlock>
  bool Run(std::size_t fileSamples, AfterBlock afterBlock) {
    constexpr int kSilentBlocks = 60;  // 2.4 s at 44100 Hz
    const std::size_t limit = fileSamples / kNewSamples + 4 * kRingSize + kSilentBlocks;
    int silentLeft = kSilentBlocks;
    for (std::size_t i = 0; i < limit && !host.done && !engine.Error().IsSet(); ++i) {
      engine.PumpFileInput();
      card.Step(kNewSamples);
      afterBlock();
      if (engine.Edit().Files().endMarker() != kNoEndMarker && --silentLeft == 0 &&
          clients.IsFilled(Client::CwControl))
        return true;
    }
    if (engine.Error().IsSet()) {
      std::fprintf(stderr, "%s\n", FormatErrorBox(engine.Error().Get()).c_str());
      return false;
    }
    if (!host.done) {
      std::fputs("radio-batch: the input file did not finish\n", stderr);
      return false;
    }
    return !host.failed;
  }

  VirtualSoundCard card{VirtualSoundCard::Pacing::kStepped};
  MixerDevices mixers{MixerDevices::Scope::kSimulatedOnly};
  ClientSlots clients;
  BatchHost host;
  AudioEngine engine{card, mixers, clients, host};
  NoWindow windowTarget;
};

// The operator's Morse code table in the data folder, read the way the
// keyer reads it; the delivered table is written there first when missing.
bool OperatorMorseCode(std::vector<CodeRecord>& rows) {
  const fs::path folder = ResolveDataFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path file = folder / kMorseCodeFile;
  StderrSink sink;
  ErrorCatalogue messages(sink);
  TableStatus status;
  if (!InstallShippedFiles(folder, messages)) status = {TableError::kNoFile, "not installed"};
  if (status) status = ReadMorseCodeTable(file.string(), messages, rows);
  if (!status) {
    std::fprintf(stderr, "radio-batch: cannot read the Morse code table %s: %s\n",
                 file.string().c_str(), status.message.c_str());
    return false;
  }
  return true;
}

std::vector<MorseEntry> Entries(const std::vector<CodeRecord>& rows) {
  std::vector<MorseEntry> entries;
  entries.reserve(rows.size());
  for (const CodeRecord& row : rows) entries.push_back({row.character, row.morseCode});
  return entries;
}

// Unknown characters arrive as the escape character; a terminal must not see it.
void PrintText(std::string_view text, std::FILE* out) {
  for (const char c : text) std::fputc(c == MorseTables::kUnknown ? '*' : c, out);
  std::fputc('\n', out);
}

// Where the Morse is: the profile column whose level swings most over the
// whole file. A keyed tone comes and goes; a steady carrier, however strong,
// and the noise around it hardly move.
class ColumnFinder final : public CwReceiver {
 public:
  void Tick(std::span<const float, kCwProfileColumns> profile, uint16_t height) override {
    ++ticks_;
    for (std::size_t j = 0; j < profile.size(); ++j) {
      const double level = height - profile[j];
      sum_[j] += level;
      squares_[j] += level * level;
    }
  }
  [[nodiscard]] uint16_t Keyed() const {
    std::array<double, kCwProfileColumns> spread{};
    for (std::size_t j = 0; j < spread.size(); ++j) {
      const double mean = sum_[j] / std::max(ticks_, 1.0);
      spread[j] = squares_[j] / std::max(ticks_, 1.0) - mean * mean;
    }
    // Column 0 holds the DC of the sub-block, never a Morse tone.
    return static_cast<uint16_t>(std::max_element(spread.begin() + 1, spread.end()) -
                                 spread.begin());
  }

 private:
  double ticks_ = 0;
  std::array<double, kCwProfileColumns> sum_{};
  std::array<double, kCwProfileColumns> squares_{};
};

// The decoder keeps only the latest text; this collects all of it.
class TextCollector {
 public:
  void Update(std::string_view display) {
    if (display == shown_) return;
    if (display.starts_with(shown_)) {
      text_ += display.substr(shown_.size());
    } else if (shown_.size() >= MorseDecoder::kDisplayDrop) {
      text_ += display.substr(std::min(display.size(), shown_.size() - MorseDecoder::kDisplayDrop));
    } else {
      text_ = display;  // cleared and restarted
    }
    shown_ = display;
  }
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string shown_;
  std::string text_;
};

int DecodeCw(const fs::path& in, std::size_t fileSamples, std::FILE* out) {
  std::vector<CodeRecord> rows;
  if (!OperatorMorseCode(rows)) return 1;
  const std::vector<MorseEntry> entries = Entries(rows);

  uint16_t column = 0;
  {
    BatchEngine first(Client::CwControl);
    ColumnFinder finder;
    first.engine.SetCwReceiver(&finder);
    first.UseInputFile(in);
    if (!first.engine.InitEngine() || !first.Run(fileSamples, [] {})) return 1;
    first.engine.SetCwReceiver(nullptr);
    column = finder.Keyed();
  }

  BatchEngine second(Client::CwControl);
  VirtualSoundCard sidetoneCard(VirtualSoundCard::Pacing::kStepped);
  sidetoneCard.SetCollectPlayback(false);
  ManualClock clock;
  CwStation station(second.engine, second.clients, clock, sidetoneCard, false);
  station.UsePaddles({});
  second.UseInputFile(in);
  if (!station.KeyerStart(entries, CwSpeeds{})) {
    std::fprintf(stderr, "%s\n", FormatErrorBox(second.engine.Error().Get()).c_str());
    return 1;
  }
  {
    auto locked = second.engine.Edit();
    station.Decoder().Tuning().centre = column;
  }
  TextCollector text;
  const bool finished = second.Run(fileSamples, [&] {
    auto locked = second.engine.Edit();
    text.Update(station.Decoder().Display());
  });
  if (!finished) return 1;
  PrintText(text.Text(), out);
  auto locked = second.engine.Edit();
  std::fprintf(out, "%.*s\n", static_cast<int>(station.Decoder().ReceiveSpeedText().size()),
               station.Decoder().ReceiveSpeedText().data());
  return 0;
}

int DecodeTones(DecodeKind kind, const fs::path& in, const WaveFileData& file, std::FILE* out,
                DetectorKind detector) {
  const uint32_t rate = file.format.samplesPerSec;
  if (rate < kMinSampleRate || rate > kMaxSampleRate) {
    std::fprintf(stderr, "radio-batch: %s: sample rate %u Hz is outside %u..%u Hz\n",
                 in.string().c_str(), rate, kMinSampleRate, kMaxSampleRate);
    return 1;
  }
  BatchEngine batch(Client::DspControl);
  AudioEngine& engine = batch.engine;
  {
    auto locked = engine.Edit();
    locked.Settings().sampleRate = rate;
    locked.Settings().dtmfDetector = detector;
    locked.Settings().ctcssDetector = detector;
    if (kind == DecodeKind::kDtmf) locked->dtmfDecodeOn = 1;
    if (kind == DecodeKind::kCtcss) locked->ctcssDecodeOn = 1;
  }
  batch.UseInputFile(in);
  if (!engine.InitEngine()) {
    std::fprintf(stderr, "%s\n", FormatErrorBox(engine.Error().Get()).c_str());
    return 1;
  }
  std::string tone;
  std::size_t blocks = 0;
  const bool finished = batch.Run(file.samples.size(), [&] {
    ++blocks;
    if (kind != DecodeKind::kCtcss) return;
    auto locked = engine.Edit();
    if (locked.CtcssText() == tone) return;
    tone = locked.CtcssText();
    const double seconds = static_cast<double>(blocks * kNewSamples) / rate;
    std::fprintf(out, "%8.2f s  %s\n", seconds, tone.empty() ? "no tone" : tone.c_str());
  });
  if (!finished) return 1;
  if (kind == DecodeKind::kDtmf) {
    auto locked = engine.Edit();
    std::fprintf(out, "%.*s\n", static_cast<int>(locked.DtmfLine().size()),
                 locked.DtmfLine().data());
  }
  return 0;
}

}  // namespace

std::optional<DecodeKind> ParseDecodeKind(std::string_view name) {
  if (name == "cw") return DecodeKind::kCw;
  if (name == "dtmf") return DecodeKind::kDtmf;
  if (name == "ctcss") return DecodeKind::kCtcss;
  return std::nullopt;
}

int DecodeFile(DecodeKind kind, const fs::path& in, std::FILE* out, DetectorKind detector) {
  const WaveFileData file = ReadWaveFile(in);
  if (!file.error.empty()) {
    std::fprintf(stderr, "radio-batch: %s: %s\n", in.string().c_str(), file.error.c_str());
    return 1;
  }
  if (kind != DecodeKind::kCw) return DecodeTones(kind, in, file, out, detector);
  // The engine reads the file at the analysis rate.
  const auto analysed = static_cast<std::size_t>(static_cast<double>(file.samples.size()) *
                                                 kCwSampleRate / file.format.samplesPerSec);
  return DecodeCw(in, analysed, out);
}

int SendCw(std::string_view text, const fs::path& out, uint8_t charWpm, uint8_t wordWpm,
           uint8_t note) {
  constexpr uint8_t kMinWpm = 3;
  constexpr uint8_t kMaxWpm = 50;
  if (charWpm < kMinWpm || charWpm > kMaxWpm || wordWpm < kMinWpm || wordWpm > kMaxWpm) {
    std::fprintf(stderr, "radio-batch: speeds must be %u..%u words per minute\n", kMinWpm, kMaxWpm);
    return 2;
  }
  if (note > 127) {
    std::fputs("radio-batch: a MIDI note is 0..127\n", stderr);
    return 2;
  }
  std::vector<CodeRecord> rows;
  if (!OperatorMorseCode(rows)) return 1;
  const std::vector<MorseEntry> entries = Entries(rows);

  // The keyer needs an engine to belong to; it never gets a block here.
  VirtualSoundCard engineCard(VirtualSoundCard::Pacing::kStepped);
  MixerDevices mixers(MixerDevices::Scope::kSimulatedOnly);
  ClientSlots clients;
  BatchHost host;
  AudioEngine engine(engineCard, mixers, clients, host);
  NoWindow cwWindow;
  clients.Fill(Client::CwControl, &cwWindow);

  VirtualSoundCard sidetoneCard(VirtualSoundCard::Pacing::kStepped);
  sidetoneCard.SetCollectPlayback(true);
  ManualClock clock;
  CwStation station(engine, clients, clock, sidetoneCard, false, note);
  station.UsePaddles({});
  if (!station.KeyerStart(entries, {charWpm, wordWpm, true})) {
    std::fprintf(stderr, "%s\n", FormatErrorBox(engine.Error().Get()).c_str());
    station.KeyerStop();
    return 1;
  }

  // One millisecond of keyer time, then the sidetone samples it covers.
  double owed = 0.0;
  const auto run = [&](int ms) {
    for (int i = 0; i < ms; ++i) {
      clock.Advance(std::chrono::milliseconds(1));
      owed += Sidetone::kSampleRate / 1000.0;
      const auto frames = static_cast<std::size_t>(owed);
      owed -= static_cast<double>(frames);
      sidetoneCard.Step(frames);
    }
  };
  constexpr int kLeadMs = 500;
  constexpr int kTailMs = 700;
  run(kLeadMs);
  for (const char c : text) {
    while (!station.QueueCharacter(c)) run(1);
  }
  while (station.Busy()) run(1);
  run(kTailMs);
  station.KeyerStop();

  std::string error;
  if (!WriteMonoWaveFile(out, Sidetone::kSampleRate, sidetoneCard.TakePlayback(), error)) {
    std::fprintf(stderr, "radio-batch: %s: %s\n", out.string().c_str(), error.c_str());
    return 1;
  }
  return 0;
}

int WriteDtmfClip(char digit, const fs::path& out) {
  const std::span<const uint8_t> clip = FindDtmfClip(DtmfClipName(digit));
  if (clip.empty()) {
    std::fprintf(stderr, "radio-batch: no keypad clip for \"%c\"\n", digit);
    return 2;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "radio-batch: %s: %s\n", out.string().c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace sonarch
