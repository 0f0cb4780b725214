/*
 * Parses the radio-batch command line into BatchSwitches and turns those into engine parameters. A
 * static table maps each switch to a description of its value and a handler that checks and stores
 * it. ParseBatchSwitches walks the arguments, taking the next one as the value where the table
 * gives a description and keeping anything not starting with "--" as a file. It then checks the
 * combinations and the file count for the chosen command. ApplyBatchSwitches runs afterwards; it
 * switches blocks on and sets their values but never switches one off.
 */
#include "app/batch_switches.h"

#include <charconv>
#include <functional>
#include <map>

#include "data/catalogue/text_encoding.h"
#include "engine/block_geometry.h"
#include "engine/dsp/filter_bands.h"
#include "settings/receive_settings.h"

namespace sonarch {

const std::string_view kBatchUsage =
    "usage: radio-batch [switches] IN.wav OUT.wav   process a recording as the DSP window would\n"
    "       radio-batch --decode cw|dtmf|ctcss IN.wav print what the decoders hear\n"
    "               [--detector classic|standard]  which DTMF or CTCSS detector (classic)\n"
    "       radio-batch --send-cw TEXT OUT.wav         write TEXT as Morse audio\n"
    "       radio-batch --demo                         process the built-in demo recording\n"
    "       radio-batch --import-schedule IN.csv OUT.dbf\n"
    "                                      convert a semicolon-separated schedule list\n"
    "       radio-batch --import-adif LOG IN.adi       add an ADIF file's contacts to a log book\n"
    "       radio-batch --export-adif LOG OUT.adi      write a log book's contacts as ADIF\n"
    "       radio-batch --extract DIR                  install the delivered data files into DIR\n"
    "       radio-batch --dtmf-clip DIGIT OUT.wav      write the keypad clip the DTMF sender "
    "plays\n"
    "       radio-batch --list-devices                 the sound server's inputs and outputs\n"
    "       radio-batch --live --input NAME --output NAME [--seconds N] [switches]\n"
    "                                      process live audio from one device to another\n"
    "\n"
    "Frequencies are in Hz; each switch turns its block on.\n"
    "  --rate HZ                 sample rate of the run, 2000..48000 (default 11024)\n"
    "  --preset NAME             load a receive preset of the presets file first\n"
    "  --tx-preset NAME          load a transmit preset (implies --tx)\n"
    "  --agc                     automatic gain control\n"
    "  --eq                      receive EQ\n"
    "  --notch                   automatic notch\n"
    "  --peak                    automatic peaking filter (not with --notch or --nr)\n"
    "  --nr STAGES[:DELAY]       noise reduction, stages 3..75, delay 1..50 (stages / 3)\n"
    "  --squelch LEVEL           squelch, level 1..10\n"
    "  --reject-below HZ         reject below the frequency\n"
    "  --reject-above HZ         reject above the frequency\n"
    "  --pass1 START:WIDTH       pass band 1\n"
    "  --pass2 START:WIDTH       pass band 2\n"
    "  --reject-band START:WIDTH reject band\n"
    "  --tx                      transmit processing instead of receive\n"
    "  --tx-eq S1,...,S7         transmit EQ sliders 0..1, lowest band first (0.1 is flat)\n"
    "  --tx-agc                  transmit AGC\n"
    "  --gate LEVEL              noise gate, level 1..10\n"
    "  --compress LEVEL:RATIO    compressor, level and ratio 1..10\n"
    "  --limit LEVEL             limiter, level 1..10\n"
    "  --wpm CHAR[:WORD]         Morse speeds for --send-cw, 3..50 (18:13; WORD defaults to CHAR)\n"
    "  --help                    show this text\n"
    "  --version                 show the version\n";

namespace {

// from_chars must consume the whole text, so "12x", an empty string, a leading '+' or a space are
// refused. A value beyond int range also gives nullopt. For example, Integer("75", 3, 75) is 75,
// while "76" is refused.
std::optional<int> Integer(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// "A:B" into its two halves; the second is empty without a colon.
std::pair<std::string_view, std::string_view> Split(std::string_view text, char separator) {
  // The split is at the first separator only: "1:2:3" gives "1" and "2:3", and Integer then
  // refuses the "2:3".
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

using Handler = std::function<bool(std::string_view value, BatchSwitches&)>;

struct Switch {
  // A non-empty range also marks a switch that consumes the next argument as its value.
  std::string_view range;  // how the refusal names the accepted values; empty: no value
  Handler take;
};

// A refused value leaves target empty, wiping any level given by an earlier switch.
bool Level(std::string_view value, std::optional<int>& target) {
  target = Integer(value, 1, 10);
  return target.has_value();
}

bool Frequency(std::string_view value, std::optional<double>& target) {
  target = FiniteNumber(value);
  return target && *target >= 0;
}

// The start may be 0 but the width must be above 0, so "300:0" is refused. On refusal target keeps
// its earlier value.
bool BandSwitch(std::string_view value, std::optional<BatchSwitches::Band>& target) {
  const auto [start, width] = Split(value, ':');
  const auto s = FiniteNumber(start), w = FiniteNumber(width);
  if (!s || !w || *s < 0 || *w <= 0) return false;
  target = BatchSwitches::Band{*s, *w};
  return true;
}

// A switch without a value that says what the run does.
Switch Chooses(BatchSwitches::Command command) {
  // A later command switch overwrites an earlier one: "--demo --help" ends as kHelp.
  return {{}, [command](auto, BatchSwitches& s) {
            s.command = command;
            return true;
          }};
}

// A switch whose value is a name the run looks up later.
Switch Named(std::string_view range, std::string BatchSwitches::*name) {
  // The value is stored even when empty, then refused.
  return {range, [name](auto v, BatchSwitches& s) {
            s.*name = v;
            return !v.empty();
          }};
}

// The table is a function-local static, built once on first use. A handler returns false to make
// the parser report the switch's range.
const std::map<std::string_view, Switch>& Switches() {
  using S = BatchSwitches;
  static const std::map<std::string_view, Switch> table = {
      {"--rate",
       {"HZ from 2000 to 48000",
        [](auto v, S& s) {
          // On refusal the rate keeps any value from an earlier --rate.
          const auto rate = Integer(v, 2000, 48000);
          if (rate) s.rate = static_cast<uint32_t>(*rate);
          return rate.has_value();
        }}},
      {"--preset", Named("a preset NAME", &S::preset)},
      {"--tx-preset",
       {"a preset NAME",
        [](auto v, S& s) {
          // A transmit preset also selects transmit processing, as --tx would.
          s.txPreset = v;
          s.tx = true;
          return !v.empty();
        }}},
      {"--agc", {{}, [](auto, S& s) { return s.agc = true; }}},
      {"--eq", {{}, [](auto, S& s) { return s.eq = true; }}},
      {"--notch", {{}, [](auto, S& s) { return s.notch = true; }}},
      {"--peak", {{}, [](auto, S& s) { return s.peak = true; }}},
      {"--nr",
       {"STAGES 3..75 with an optional :DELAY 1..50",
        [](auto v, S& s) {
          // A delay from an earlier --nr stays unless this one gives a new one. "3:0" is refused,
          // and "24" alone leaves the delay to DelayForStages.
          const auto [stages, delay] = Split(v, ':');
          s.nrStages = Integer(stages, 3, 75);
          if (!delay.empty()) s.nrDelay = Integer(delay, 1, 50);
          return s.nrStages && (delay.empty() || s.nrDelay);
        }}},
      {"--squelch", {"LEVEL 1..10", [](auto v, S& s) { return Level(v, s.squelch); }}},
      {"--reject-below",
       {"a frequency in HZ", [](auto v, S& s) { return Frequency(v, s.rejectBelow); }}},
      {"--reject-above",
       {"a frequency in HZ", [](auto v, S& s) { return Frequency(v, s.rejectAbove); }}},
      {"--pass1", {"START:WIDTH in Hz", [](auto v, S& s) { return BandSwitch(v, s.pass1); }}},
      {"--pass2", {"START:WIDTH in Hz", [](auto v, S& s) { return BandSwitch(v, s.pass2); }}},
      {"--reject-band",
       {"START:WIDTH in Hz", [](auto v, S& s) { return BandSwitch(v, s.rejectBand); }}},
      {"--tx", {{}, [](auto, S& s) { return s.tx = true; }}},
      {"--tx-agc", {{}, [](auto, S& s) { return s.tx = s.txAgc = true; }}},
      {"--tx-eq",
       {"seven sliders S1,...,S7 from 0 to 1",
        [](auto v, S& s) {
          // Exactly seven values are taken, each from 0 to 1. An eighth leaves text over and is
          // refused. The sliders are stored only once all seven have passed.
          std::array<float, 7> sliders{};
          std::string_view rest = v;
          for (float& slider : sliders) {
            const auto [item, tail] = Split(rest, ',');
            const auto value = FiniteNumber(item);
            if (!value || *value < 0 || *value > 1) return false;
            slider = static_cast<float>(*value);
            rest = tail;
          }
          if (!rest.empty()) return false;
          s.txEq = sliders;
          return s.tx = true;
        }}},
      {"--gate", {"LEVEL 1..10", [](auto v, S& s) { return (s.tx = true) && Level(v, s.gate); }}},
      {"--compress",
       {"LEVEL:RATIO, both 1..10",
        [](auto v, S& s) {
          // Without a colon the ratio is empty, which Integer refuses, so "--compress 5" fails. tx
          // is set even then.
          const auto [level, ratio] = Split(v, ':');
          s.compressLevel = Integer(level, 1, 10);
          s.compressRatio = Integer(ratio, 1, 10);
          s.tx = true;
          return s.compressLevel && s.compressRatio;
        }}},
      {"--limit", {"LEVEL 1..10", [](auto v, S& s) { return (s.tx = true) && Level(v, s.limit); }}},
      {"--decode",
       {"cw, dtmf or ctcss",
        [](auto v, S& s) {
          // The command is set before the value is checked; a bad value still ends the parse with
          // an error.
          s.command = S::Command::kDecode;
          s.decode = v;
          return v == "cw" || v == "dtmf" || v == "ctcss";
        }}},
      {"--detector",
       {"classic or standard",
        [](auto v, S& s) {
          s.detector = ParseDetectorKind(v);
          return s.detector.has_value();
        }}},
      {"--send-cw",
       {"the TEXT to send",
        [](auto v, S& s) {
          s.command = S::Command::kSendCw;
          s.sendText = v;
          return !v.empty();
        }}},
      {"--wpm",
       {"CHAR 3..50 with an optional :WORD 3..50",
        [](auto v, S& s) {
          const auto [character, word] = Split(v, ':');
          const auto charWpm = Integer(character, 3, 50);
          // WORD defaults to CHAR: "18" gives 18:18, and "18:13" gives 18 and 13.
          const auto wordWpm = word.empty() ? charWpm : Integer(word, 3, 50);
          if (!charWpm || !wordWpm) return false;
          s.charWpm = static_cast<uint8_t>(*charWpm);
          s.wordWpm = static_cast<uint8_t>(*wordWpm);
          return true;
        }}},
      {"--import-schedule", Chooses(S::Command::kImportSchedule)},
      {"--import-adif", Chooses(S::Command::kImportAdif)},
      {"--export-adif", Chooses(S::Command::kExportAdif)},
      {"--dtmf-clip",
       {"one of 0-9, A-D, * or #",
        [](auto v, S& s) {
          s.command = S::Command::kDtmfClip;
          s.sendText = v;
          // The letters A to D are accepted in either case.
          return v.size() == 1 &&
                 std::string_view("0123456789ABCDabcd*#").find(v[0]) != std::string_view::npos;
        }}},
      {"--demo", Chooses(S::Command::kDemo)},
      {"--extract",
       {"a folder",
        [](auto v, S& s) {
          s.command = S::Command::kExtract;
          s.extractFolder = std::string(v);
          return !v.empty();
        }}},
      {"--list-devices", Chooses(S::Command::kListDevices)},
      {"--live", Chooses(S::Command::kLive)},
      {"--input", Named("a device NAME", &S::input)},
      {"--output", Named("a device NAME", &S::output)},
      {"--seconds",
       {"N from 1 to 86400",
        [](auto v, S& s) {
          // The limit is 86400 s, one day.
          s.seconds = Integer(v, 1, 86400);
          return s.seconds.has_value();
        }}},
      {"--help", Chooses(S::Command::kHelp)},
      {"--version", Chooses(S::Command::kVersion)},
  };
  return table;
}

// The number of positional files each command needs. The return after the switch covers a value
// outside the listed commands.
std::size_t FilesNeeded(BatchSwitches::Command command) {
  switch (command) {
    case BatchSwitches::Command::kProcess:
    case BatchSwitches::Command::kImportSchedule:
    case BatchSwitches::Command::kImportAdif:
    case BatchSwitches::Command::kExportAdif:
      return 2;
    case BatchSwitches::Command::kDecode:
    case BatchSwitches::Command::kSendCw:
    case BatchSwitches::Command::kDtmfClip:
      return 1;
    case BatchSwitches::Command::kDemo:
    case BatchSwitches::Command::kExtract:
    case BatchSwitches::Command::kListDevices:
    case BatchSwitches::Command::kLive:
    case BatchSwitches::Command::kHelp:
    case BatchSwitches::Command::kVersion:
      return 0;
  }
  return 0;
}

}  // namespace

// The first bad argument stops the parse, leaving the switches partly filled and the error set. A
// value is taken as it stands even if it starts with "--": "--preset --agc" makes "--agc" the
// preset name. Any other argument, "-x" included, counts as a file.
ParsedSwitches ParseBatchSwitches(std::span<const std::string_view> args) {
  ParsedSwitches parsed;
  BatchSwitches& s = parsed.switches;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with("--")) {
      s.files.emplace_back(arg);
      continue;
    }
    const auto found = Switches().find(arg);
    if (found == Switches().end()) {
      parsed.error = "unknown switch " + std::string(arg);
      return parsed;
    }
    const Switch& sw = found->second;
    std::string_view value;
    if (!sw.range.empty()) {
      if (i + 1 == args.size()) {
        parsed.error = std::string(arg) + " needs " + std::string(sw.range);
        return parsed;
      }
      value = args[++i];
    }
    if (!sw.take(value, s)) {
      parsed.error = std::string(arg) + " takes " + std::string(sw.range) + ", not \"" +
                     std::string(value) + "\"";
      return parsed;
    }
  }
  // The checks run in this order and only the first that fails is reported. --detector is refused
  // with --decode cw and without --decode at all.
  if (s.peak && (s.notch || s.nrStages)) {
    parsed.error = "--peak excludes --notch and --nr, as the DSP window's switches do";
  } else if (s.detector && (s.command != BatchSwitches::Command::kDecode || s.decode == "cw")) {
    parsed.error = "--detector goes with --decode dtmf or --decode ctcss";
  } else if (s.command == BatchSwitches::Command::kLive && (s.input.empty() || s.output.empty())) {
    parsed.error = "--live takes --input NAME and --output NAME";
  } else if (s.command != BatchSwitches::Command::kLive &&
             (!s.input.empty() || !s.output.empty() || s.seconds)) {
    parsed.error = "--input, --output and --seconds go with --live";
  } else if (s.files.size() != FilesNeeded(s.command)) {
    parsed.error = s.command == BatchSwitches::Command::kProcess
                       ? "give an input and an output wave file"
                       : "wrong number of files";
  }
  return parsed;
}

void ApplyBatchSwitches(const BatchSwitches& s, uint32_t rate, EngineParameters& p) {
  // The |= keeps a block that a preset loaded earlier had already switched on.
  p.rxAgcOn |= s.agc;
  p.rxEqOn |= s.eq;
  if (s.notch) p.autoNotchOn = 1;
  if (s.peak) p.autoPeakOn = 1;
  if (s.nrStages) {
    p.lmsOn = 1;
    p.lmsTaps = static_cast<uint8_t>(*s.nrStages);
    p.lmsDelay = static_cast<uint8_t>(s.nrDelay ? *s.nrDelay : DelayForStages(*s.nrStages));
  }
  // Both reset flags are set on every run, whatever the switches say.
  p.lmsReset = p.adaptiveReset = 1;
  if (s.squelch) {
    p.squelchOn = 1;
    p.squelchCut = static_cast<uint8_t>(*s.squelch);
  }
  // Frequencies are entered as the operator types them in the DSP window; a
  // band's start first, then its width.
  using F = FrequencyField;
  // The rules are built at the run's rate, so the same Hz can land in different bins at different
  // rates. entered is one default-built scratch setting shared by every entry below.
  const ReceiveRules rules(rate);
  ReceiveSettings entered;
  if (s.rejectBelow) {
    // --reject-below goes through the kHighFreq field and its highBin, while --reject-above goes
    // through kLowFreq and lowBin.
    rules.Enter(entered, F::kHighFreq, *s.rejectBelow);
    p.rejectBelowOn = 1;
    p.rejectBelowBin = entered.highBin;
  }
  if (s.rejectAbove) {
    rules.Enter(entered, F::kLowFreq, *s.rejectAbove);
    p.rejectAboveOn = 1;
    p.rejectAboveBin = entered.lowBin;
  }
  const auto band = [&](const BatchSwitches::Band& b, FrequencyField start, FrequencyField width,
                        BandIndex index, uint8_t& on, uint16_t& lo, uint16_t& hi) {
    rules.Enter(entered, start, b.start);
    rules.Enter(entered, width, b.width);
    on = 1;
    // The engine band runs from the band's start bin to its End, both read back after the width
    // has been entered.
    lo = entered.Band(index).startBin;
    hi = entered.Band(index).End();
  };
  if (s.pass1)
    band(*s.pass1, F::kBandPassFreq1, F::kBandPassWidthFreq1, BandIndex::kPass1, p.bandPass1On,
         p.bandPass1Lo, p.bandPass1Hi);
  if (s.pass2)
    band(*s.pass2, F::kBandPassFreq2, F::kBandPassWidthFreq2, BandIndex::kPass2, p.bandPass2On,
         p.bandPass2Lo, p.bandPass2Hi);
  if (s.rejectBand)
    band(*s.rejectBand, F::kRejectFreq, F::kRejectWidthFreq, BandIndex::kReject, p.rejectBandOn,
         p.rejectBandLo, p.rejectBandHi);

  p.txMode |= s.tx;
  p.txAgcOn |= s.txAgc;
  if (s.txEq) {
    p.txEqOn = 1;
    for (std::size_t i = 0; i < s.txEq->size(); ++i)
      p.txEqGain[i] = TxEqGainFromSlider((*s.txEq)[i]);
  }
  if (s.gate) {
    p.noiseGateOn = 1;
    p.noiseGateCut = static_cast<uint8_t>(*s.gate);
  }
  if (s.compressLevel) {
    p.compressorOn = 1;
    p.compressorCut = static_cast<uint8_t>(*s.compressLevel);
    // This relies on parsing having set compressRatio whenever compressLevel is set.
    p.compressorRatio = static_cast<uint8_t>(*s.compressRatio);
  }
  if (s.limit) {
    p.limiterOn = 1;
    p.limiterCut = static_cast<uint8_t>(*s.limit);
  }
  // The reset also follows dynamics blocks switched on by a loaded preset, not only those switched
  // on here.
  if (p.noiseGateOn || p.compressorOn || p.limiterOn) p.txDynamicsReset = 1;
}

}  // namespace sonarch
