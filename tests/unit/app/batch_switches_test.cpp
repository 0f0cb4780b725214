#include "app/batch_switches.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

ParsedSwitches Parse(std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> list(args);
  return ParseBatchSwitches(list);
}

TEST(BatchSwitches, SetTheBlocksTheyName) {
  const ParsedSwitches parsed = Parse({"--agc", "--nr", "30", "--squelch", "4", "--reject-above",
                                       "3000", "--pass1", "5000:1000", "in.wav", "out.wav"});
  ASSERT_EQ(parsed.error, "");
  EngineParameters p;
  ApplyBatchSwitches(parsed.switches, 11024, p);
  EXPECT_EQ(p.rxAgcOn, 1);
  EXPECT_EQ(p.lmsOn, 1);
  EXPECT_EQ(p.lmsTaps, 30);
  EXPECT_EQ(p.lmsDelay, 10);  // a third of the stages
  EXPECT_EQ(p.squelchCut, 4);
  EXPECT_EQ(p.rejectAboveBin, 557);
  EXPECT_EQ(p.bandPass1Lo, 929);
  EXPECT_EQ(p.bandPass1Hi, 1023);
  EXPECT_EQ(p.txMode, 0);
}

// Bands go through the DSP window's entry rules: rounded to the nearest bin,
// cut to end inside the spectrum, a start at Nyquist held at bin 1022.
TEST(BatchSwitches, BandsFollowTheWindowsEntryRules) {
  const ParsedSwitches parsed = Parse(
      {"--pass1", "600:100", "--pass2", "9000:100", "--reject-band", "5000:1000", "in", "out"});
  ASSERT_EQ(parsed.error, "");
  EngineParameters p;
  ApplyBatchSwitches(parsed.switches, 11024, p);
  EXPECT_EQ(p.bandPass1Lo, 111);
  EXPECT_EQ(p.bandPass1Hi, 111 + 19);  // (100 + 2.69) / 5.3828
  EXPECT_EQ(p.bandPass2Lo, 1022);
  EXPECT_EQ(p.bandPass2Hi, 1023);
  EXPECT_EQ(p.rejectBandLo, 929);
  EXPECT_EQ(p.rejectBandHi, 1023);
}

TEST(BatchSwitches, TransmitSwitchesSetTheSpeechChain) {
  const ParsedSwitches parsed = Parse({"--tx-eq", "0.1,0.1,0.1,0.1,0.1,0.1,0.9", "--compress",
                                       "3:4", "--gate", "2", "in.wav", "out.wav"});
  ASSERT_EQ(parsed.error, "");
  EngineParameters p;
  ApplyBatchSwitches(parsed.switches, 11024, p);
  EXPECT_EQ(p.txMode, 1);
  EXPECT_EQ(p.txEqOn, 1);
  EXPECT_FLOAT_EQ(p.txEqGain[0], 2.0f);
  EXPECT_FLOAT_EQ(p.txEqGain[6], 10.0f);
  EXPECT_EQ(p.compressorRatio, 4);
  EXPECT_EQ(p.noiseGateCut, 2);
  EXPECT_EQ(p.txDynamicsReset, 1);
}

TEST(BatchSwitches, MorseSpeeds) {
  const ParsedSwitches defaults = Parse({"--send-cw", "CQ", "out.wav"});
  ASSERT_EQ(defaults.error, "");
  EXPECT_EQ(defaults.switches.charWpm, 18);
  EXPECT_EQ(defaults.switches.wordWpm, 13);
  const ParsedSwitches both = Parse({"--send-cw", "CQ", "--wpm", "25:20", "out.wav"});
  ASSERT_EQ(both.error, "");
  EXPECT_EQ(both.switches.charWpm, 25);
  EXPECT_EQ(both.switches.wordWpm, 20);
  const ParsedSwitches one = Parse({"--wpm", "35", "--send-cw", "CQ", "out.wav"});
  ASSERT_EQ(one.error, "");
  EXPECT_EQ(one.switches.charWpm, 35);
  EXPECT_EQ(one.switches.wordWpm, 35);
}

TEST(BatchSwitches, ImportScheduleTakesAListAndAScheduleFile) {
  const ParsedSwitches parsed = Parse({"--import-schedule", "sked.csv", "ilgssked.dbf"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.switches.command, BatchSwitches::Command::kImportSchedule);
  EXPECT_EQ(parsed.switches.files, (std::vector<std::string>{"sked.csv", "ilgssked.dbf"}));
  EXPECT_EQ(Parse({"--import-schedule", "sked.csv"}).error, "wrong number of files");
}

TEST(BatchSwitches, AdifCommandsTakeALogBookAndAFile) {
  for (const auto& [command, expected] :
       {std::pair{"--import-adif", BatchSwitches::Command::kImportAdif},
        std::pair{"--export-adif", BatchSwitches::Command::kExportAdif}}) {
    const ParsedSwitches parsed = Parse({command, "Log.ral", "log.adi"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.switches.command, expected);
    EXPECT_EQ(parsed.switches.files, (std::vector<std::string>{"Log.ral", "log.adi"}));
    EXPECT_EQ(Parse({command, "Log.ral"}).error, "wrong number of files");
  }
}

TEST(BatchSwitches, LiveTakesItsDevicesByName) {
  const ParsedSwitches parsed = Parse({"--live", "--input", "rx_in.monitor", "--output",
                                       "alsa_output.usb-codec", "--seconds", "30", "--agc"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.switches.command, BatchSwitches::Command::kLive);
  EXPECT_EQ(parsed.switches.input, "rx_in.monitor");
  EXPECT_EQ(parsed.switches.output, "alsa_output.usb-codec");
  EXPECT_EQ(parsed.switches.seconds, 30);
  EXPECT_TRUE(parsed.switches.agc);
}

TEST(BatchSwitches, DetectorChoosesTheToneDetector) {
  EXPECT_FALSE(Parse({"--decode", "dtmf", "a.wav"}).switches.detector.has_value());
  const ParsedSwitches parsed = Parse({"--decode", "ctcss", "--detector", "Standard", "a.wav"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.switches.detector, DetectorKind::kStandard);
}

struct Refusal {
  std::vector<std::string_view> args;
  std::string_view error;
};

class BatchRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BatchRefusal, NamesTheSwitchAndItsRange) {
  const ParsedSwitches parsed = ParseBatchSwitches(GetParam().args);
  EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchRefusal,
    ::testing::Values(
        Refusal{{"--squelch", "11", "a", "b"}, "--squelch takes LEVEL 1..10, not \"11\""},
        Refusal{{"--nr", "80", "a", "b"},
                "--nr takes STAGES 3..75 with an optional :DELAY 1..50, not \"80\""},
        Refusal{{"--rate", "1000", "a", "b"}, "--rate takes HZ from 2000 to 48000, not \"1000\""},
        Refusal{{"--pass1", "500", "a", "b"}, "--pass1 takes START:WIDTH in Hz, not \"500\""},
        Refusal{{"--pass1", "nan:100", "a", "b"},
                "--pass1 takes START:WIDTH in Hz, not \"nan:100\""},
        Refusal{{"--reject-above", "inf", "a", "b"},
                "--reject-above takes a frequency in HZ, not \"inf\""},
        Refusal{{"--tx-eq", "0.1,0.2", "a", "b"},
                "--tx-eq takes seven sliders S1,...,S7 from 0 to 1, not \"0.1,0.2\""},
        Refusal{{"--limit"}, "--limit needs LEVEL 1..10"},
        Refusal{{"--wpm", "18:51", "a"},
                "--wpm takes CHAR 3..50 with an optional :WORD 3..50, not \"18:51\""},
        Refusal{{"--volume", "3"}, "unknown switch --volume"},
        Refusal{{"--live", "--input", "rx_in.monitor"},
                "--live takes --input NAME and --output NAME"},
        Refusal{{"--output", "rig_out", "a", "b"},
                "--input, --output and --seconds go with --live"},
        Refusal{{"--seconds", "5", "a", "b"}, "--input, --output and --seconds go with --live"},
        Refusal{{"--live", "--input", "a", "--output", "b", "--seconds", "0"},
                "--seconds takes N from 1 to 86400, not \"0\""},
        Refusal{{"--live", "--input", "a", "--output", "b", "c.wav"}, "wrong number of files"},
        Refusal{{"--dtmf-clip", "E", "a"}, "--dtmf-clip takes one of 0-9, A-D, * or #, not \"E\""},
        Refusal{{"--dtmf-clip", "12", "a"},
                "--dtmf-clip takes one of 0-9, A-D, * or #, not \"12\""},
        Refusal{{"--peak", "--notch", "a", "b"},
                "--peak excludes --notch and --nr, as the DSP window's switches do"},
        Refusal{{"--decode", "dtmf", "--detector", "fast", "a"},
                "--detector takes classic or standard, not \"fast\""},
        Refusal{{"--decode", "cw", "--detector", "standard", "a"},
                "--detector goes with --decode dtmf or --decode ctcss"},
        Refusal{{"--detector", "standard", "a", "b"},
                "--detector goes with --decode dtmf or --decode ctcss"},
        Refusal{{"in.wav"}, "give an input and an output wave file"}));

}  // namespace
}  // namespace sonarch
