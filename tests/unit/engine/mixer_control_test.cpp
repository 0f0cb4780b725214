/*
 * Drives MixerControl over the simulated sound card only, then reads the card's lines back to
 * check what opening, routing, restoring and the wizard queries leave on it. The fixture owns the
 * devices, the client slots, the settings and the error record, and the control holds all four.
 * Tests register clients in the slots and call OpenMixer, then ApplyAudioRouting, then
 * RestoreMixer. The routing a line gets depends on which clients are in the slots when it is
 * applied. RestoreMixer puts the card back as it was found and closes the control.
 */
#include "engine/mixer_control.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <tuple>

namespace sonarch {
namespace {

using Card = SimulatedMixer;

// A client needs a target to occupy a slot; anything posted to this one is discarded.
class NullTarget : public EventTarget {
 public:
  void PostEvent(int, uint8_t) override {}
};

// A mixer control over the Virtual Sound Card, with the card open to look at.
class MixerControlTest : public testing::Test {
 protected:
  // Calling this before OpenMixer lets the open apply routing for these clients.
  void Register(std::initializer_list<Client> clients) {
    for (const Client client : clients) slots_.Fill(client, &target_);
  }
  Card& card() { return devices_.VirtualCard(); }
  // std::optional::value throws if the line has no volume control, so this is only used on lines
  // that have one.
  uint16_t Left(size_t line) { return card().Volume(line).value().left; }
  bool Muted(size_t line) { return card().Mute(line).value(); }

  NullTarget target_;
  // With only simulated devices, the Virtual Sound Card is the only device the control can choose.
  MixerDevices devices_{MixerDevices::Scope::kSimulatedOnly};
  ClientSlots slots_;
  MixerSettings settings_;
  EngineError error_;
  // Members are built in declaration order, so this control is given references to members that
  // already exist.
  MixerControl control_{devices_, slots_, settings_, error_};
};

TEST_F(MixerControlTest, OpenChoosesTheFirstDeviceAndSetsTheStartingState) {
  // No device has this name, so OpenMixer falls back to the first device and writes that device's
  // name back into the settings.
  settings_.mixer = "No Such Card";
  settings_.speakerVolume = 10;
  ASSERT_TRUE(control_.OpenMixer({}));
  EXPECT_TRUE(control_.IsOpen());
  EXPECT_EQ(settings_.mixer, Card::kName);
  std::vector<bool> selection;
  ASSERT_EQ(card().ReadRecordingSelection(selection), 0);
  EXPECT_EQ(selection, (std::vector<bool>{true, false, false}));  // only Line-In
  // A speaker volume of 10 gives 10 × 6552 = 65520 on both channels.
  EXPECT_EQ(card().Volume(Card::kSpeakers), (ChannelVolume{65520, 65520}));
  EXPECT_FALSE(Muted(Card::kSpeakers));
  for (const size_t line : {Card::kSynth, Card::kPcm}) EXPECT_EQ(Left(line), kFullVolume);
  EXPECT_TRUE(Muted(Card::kSynth));
  EXPECT_TRUE(Muted(Card::kCd));
  // Another source is silenced; the input line follows the routing.
  EXPECT_EQ(card().Volume(Card::kMicrophone), (ChannelVolume{1, 1}));
  EXPECT_TRUE(Muted(Card::kMicrophone));
  EXPECT_FALSE(Muted(Card::kLineIn));
  EXPECT_FALSE(error_.IsSet());
}

// lineVolume is expected on both the Line-In monitor and its recording line; speakers is the
// expected left speaker level.
struct RouteCase {
  const char* name;
  std::vector<Client> clients;
  RoutingState state;
  uint16_t lineVolume;
  bool lineMuted;
  bool pcmMuted;
  bool synthMuted;
  bool cdMuted;
  uint16_t speakers;
};

void PrintTo(const RouteCase& route, std::ostream* out) {
  *out << route.name;
}

class Routing : public MixerControlTest, public testing::WithParamInterface<RouteCase> {};

// Clients are registered after the open, so only ApplyAudioRouting sees them.
TEST_P(Routing, FirstMatchingCaseDecides) {
  const RouteCase& route = GetParam();
  settings_.speakerVolume = 6;
  ASSERT_TRUE(control_.OpenMixer({}));
  for (const Client client : route.clients) slots_.Fill(client, &target_);
  control_.ApplyAudioRouting(route.state);
  // The line input is every line named MixerLine: its monitor and its
  // recording level.
  EXPECT_EQ(card().Volume(Card::kLineIn), (ChannelVolume{route.lineVolume, route.lineVolume}));
  EXPECT_EQ(Left(Card::kRecordLineIn), route.lineVolume);
  EXPECT_EQ(Muted(Card::kLineIn), route.lineMuted);
  EXPECT_EQ(Left(Card::kPcm), kFullVolume);
  EXPECT_EQ(Muted(Card::kPcm), route.pcmMuted);
  EXPECT_EQ(Muted(Card::kSynth), route.synthMuted);
  EXPECT_EQ(Muted(Card::kCd), route.cdMuted);
  EXPECT_EQ(Left(Card::kSpeakers), route.speakers);
}

// 6 × 6552 = 39312, which matches the speakerVolume of 6 set in the test; the DTMF and DVK send
// rows expect a third of that, 13104.
constexpr uint16_t kSpeakers6 = 6 * 6552;
// The second field is 60000, and most rows expect it as the line volume. Only kKeying sets the
// last field, to 3.
constexpr RoutingState kRunning{SuspendState::kRunning, 60000, false, 0};
constexpr RoutingState kBypassed{SuspendState::kSuspended, 60000, false, 0};
constexpr RoutingState kBypassedFromFile{SuspendState::kSuspended, 60000, true, 0};
constexpr RoutingState kKeying{SuspendState::kRunning, 60000, false, 3};

// Several rows register DspControl alongside another client, and their expectations follow the
// other client. For example, CwListening mutes PCM and unmutes Synth, while DspRunning unmutes PCM
// and mutes the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    testing::Values(
        RouteCase{"WizardLevel",
                  {Client::WizardLevel, Client::DspControl},
                  kRunning,
                  60000,
                  false,
                  true,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"DtmfSendWithDsp",
                  {Client::DtmfSend, Client::DspControl},
                  kBypassed,
                  10000,
                  false,
                  false,
                  true,
                  true,
                  kSpeakers6 / 3},
        RouteCase{"DtmfSendAlone",
                  {Client::DtmfSend},
                  kRunning,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6 / 3},
        RouteCase{"DvkSend",
                  {Client::DvkSend, Client::DspControl},
                  kBypassed,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6 / 3},
        RouteCase{"DvkAudition",
                  {Client::DvkAudition},
                  kRunning,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"CwListening",
                  {Client::CwControl, Client::DspControl},
                  kBypassed,
                  60000,
                  false,
                  true,
                  false,
                  true,
                  kSpeakers6},
        RouteCase{
            "CwKeying", {Client::CwControl}, kKeying, 60000, true, true, false, true, kSpeakers6},
        RouteCase{"Bypassed",
                  {Client::DspControl},
                  kBypassed,
                  60000,
                  false,
                  true,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"BypassedRecordingFromFile",
                  {Client::Recorder},
                  kBypassedFromFile,
                  60000,
                  false,
                  true,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"BypassedDspFromFileRuns",
                  {Client::DspControl},
                  kBypassedFromFile,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"DspRunning",
                  {Client::DspControl},
                  kRunning,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"RecorderRunning",
                  {Client::Recorder},
                  kRunning,
                  60000,
                  true,
                  false,
                  true,
                  true,
                  kSpeakers6},
        RouteCase{"Nothing", {}, kRunning, 60000, false, true, true, true, kSpeakers6},
        RouteCase{
            "CdPlayer", {Client::CdPlayer}, kRunning, 60000, true, true, true, false, kSpeakers6}),
    [](const testing::TestParamInfo<RouteCase>& param) { return std::string(param.param.name); });

// factor is copied into settings.bypassVolumeFactor. lineVolume is the expected left level of
// Line-In when the routing state carries 30000.
struct DivisorCase {
  int16_t factor;
  SuspendState suspendState;
  std::vector<Client> clients;
  uint16_t lineVolume;
};

void PrintTo(const DivisorCase& c, std::ostream* out) {
  *out << "factor " << c.factor << ", suspendState " << int{static_cast<uint8_t>(c.suspendState)};
}

class BypassFactor : public MixerControlTest, public testing::WithParamInterface<DivisorCase> {};

TEST_P(BypassFactor, ScalesTheLineVolume) {
  const DivisorCase& c = GetParam();
  settings_.bypassVolumeFactor = c.factor;
  ASSERT_TRUE(control_.OpenMixer({}));
  for (const Client client : c.clients) slots_.Fill(client, &target_);
  // 30000 is the requested line volume. Each row's expectation is that value either unchanged,
  // halved, or held at 65535.
  control_.ApplyAudioRouting({c.suspendState, 30000, false, 0});
  EXPECT_EQ(Left(Card::kLineIn), c.lineVolume);
}

constexpr SuspendState kRun = SuspendState::kRunning;
constexpr SuspendState kSus = SuspendState::kSuspended;
constexpr SuspendState kHalt = SuspendState::kHalted;

// These rows expect a factor of ±3 to leave 30000 as it is. A factor of 6 halves it to 15000 only
// in some rows: the Recorder running, CwControl halted, or CdPlayer as the client.
INSTANTIATE_TEST_SUITE_P(
    Factors, BypassFactor,
    testing::Values(DivisorCase{3, kRun, {Client::DspControl}, 30000},
                    DivisorCase{3, kSus, {Client::DspControl}, 30000},
                    // 0 counts as 1: a third of the divisor while processing, and the
                    // value is held at full scale instead of wrapping.
                    DivisorCase{0, kRun, {Client::DspControl}, 65535},
                    DivisorCase{0, kSus, {Client::DspControl}, 30000},
                    DivisorCase{-3, kRun, {Client::DspControl}, 30000},
                    DivisorCase{-3, kSus, {Client::DspControl}, 30000},
                    DivisorCase{6, kRun, {Client::Recorder}, 15000},
                    DivisorCase{6, kSus, {Client::Recorder}, 30000},
                    DivisorCase{-6, kRun, {Client::CwControl}, 30000},
                    DivisorCase{-6, kHalt, {Client::CwControl}, 15000},
                    // Without an engine client the line counts as suspended.
                    DivisorCase{6, kRun, {}, 30000},
                    DivisorCase{-6, kRun, {Client::WizardCheck}, 30000},
                    DivisorCase{-6, kRun, {Client::CdPlayer}, 15000},
                    // The level wizard measures at the plain level.
                    DivisorCase{-6, kSus, {Client::WizardLevel, Client::DspControl}, 30000}));

// The card has no line named "Line In 2". The open still succeeds without an error, and Line-In is
// driven to 1/1 and muted.
TEST_F(MixerControlTest, CardWithoutTheNamedLineRoutesOnlyTheOtherLines) {
  settings_.mixerLine = "Line In 2";
  Register({Client::DspControl});
  // DspControl is registered before the open, so the bypassed routing is applied during OpenMixer
  // itself.
  ASSERT_TRUE(control_.OpenMixer(kBypassed));
  EXPECT_FALSE(error_.IsSet());
  for (const size_t line : {Card::kLineIn, Card::kRecordLineIn}) {
    EXPECT_EQ(card().Volume(line), (ChannelVolume{1, 1}));
  }
  EXPECT_TRUE(Muted(Card::kLineIn));
  std::vector<bool> selection;
  ASSERT_EQ(card().ReadRecordingSelection(selection), 0);
  EXPECT_EQ(selection, (std::vector<bool>{false, true, false}));  // left as found
  EXPECT_TRUE(Muted(Card::kPcm));
  EXPECT_EQ(Left(Card::kSpeakers), kSpeakers6);
  // Asking for the boost of a line the card lacks gives 2, the same answer as for an unknown
  // device.
  EXPECT_EQ(control_.BoostState(Card::kName, settings_.mixerLine), 2);
  EXPECT_EQ(control_.ListInputLines(Card::kName).size(), 4u);
}

class Boost : public MixerControlTest, public testing::WithParamInterface<uint32_t> {};

// From the expectation in the loop: a setting of 0 forces the boost off, 1 forces it on, and 2
// leaves it as the card had it.
TEST_P(Boost, SetWhenAskedAndRestoredOnRelease) {
  const uint32_t setting = GetParam();
  settings_.mixerLine = "Microphone";
  settings_.mixerLineBoost = setting;
  for (const bool found : {false, true}) {
    // The card's boost is preset to each value in turn, so that forced and found states can be
    // told apart.
    ASSERT_EQ(card().SetBoost(Card::kMicrophone, found), 0);
    ASSERT_TRUE(control_.OpenMixer({}));
    const bool expected = setting == 2 ? found : setting == 1;
    EXPECT_EQ(card().Boost(Card::kMicrophone), expected);
    EXPECT_EQ(control_.BoostState(Card::kName, "Microphone"), static_cast<int>(expected));
    if (setting == 2) {
      // Left alone means not written back either: a change made meanwhile stays.
      ASSERT_EQ(card().SetBoost(Card::kMicrophone, !found), 0);
      // With setting 2 the boost was never written. Restore therefore leaves the change made after
      // the open, !found, in place.
      control_.RestoreMixer();
      EXPECT_EQ(card().Boost(Card::kMicrophone), !found);
    } else {
      // With setting 0 or 1, restore writes back the boost the card had before the open.
      control_.RestoreMixer();
      EXPECT_EQ(card().Boost(Card::kMicrophone), found);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, Boost, testing::Values(0u, 1u, 2u));

TEST_F(MixerControlTest, RestoreWritesBackEverySavedValue) {
  settings_.mixerLine = "Microphone";
  settings_.mixerLineBoost = 1;
  // Distinct values everywhere, so a value written back to the wrong line shows.
  for (size_t line = 0; line < card().Lines().size(); ++line) {
    const auto value = static_cast<uint16_t>(1000 * line + 7);
    ASSERT_EQ(card().SetVolume(line, {value, static_cast<uint16_t>(value + 1)}), 0);
    if (card().Lines()[line].hasMute) {
      ASSERT_EQ(card().SetMute(line, line % 2 == 0), 0);
    }
  }
  ASSERT_EQ(card().SetRecordingSelection({false, false, true}), 0);
  // A snapshot takes the volume, mute and boost of each line, which are empty where a line lacks
  // that control, plus the recording selection.
  const auto snapshot = [this] {
    std::vector<std::tuple<std::optional<ChannelVolume>, std::optional<bool>, std::optional<bool>>>
        values;
    for (size_t line = 0; line < card().Lines().size(); ++line) {
      values.emplace_back(card().Volume(line), card().Mute(line), card().Boost(line));
    }
    std::vector<bool> selection;
    EXPECT_EQ(card().ReadRecordingSelection(selection), 0);
    return std::pair(values, selection);
  };
  const auto before = snapshot();

  // With three clients registered, the open changes many lines, so a missed write-back would show
  // up.
  Register({Client::CwControl, Client::CdPlayer, Client::DtmfSend});
  ASSERT_TRUE(control_.OpenMixer({}));
  control_.SetSynthState(true);
  control_.SetSpeakerMute(true);
  // This guards the equality after restore: if the open had changed nothing, that check would
  // prove nothing.
  EXPECT_NE(snapshot(), before);
  control_.RestoreMixer();
  EXPECT_FALSE(control_.IsOpen());
  EXPECT_EQ(snapshot(), before);

  // Once closed, routing calls leave the card alone.
  control_.ApplyAudioRouting(kRunning);
  control_.SetSpeakerMute(false);
  control_.SetSynthState(false);
  EXPECT_EQ(snapshot(), before);
}

// When the synth is on it is unmuted at full volume; when it is off it is muted with its level at
// 1.
TEST_F(MixerControlTest, SpeakerMuteAndSynthState) {
  ASSERT_TRUE(control_.OpenMixer({}));
  control_.SetSpeakerMute(true);
  EXPECT_TRUE(Muted(Card::kSpeakers));
  control_.SetSpeakerMute(false);
  EXPECT_FALSE(Muted(Card::kSpeakers));
  control_.SetSynthState(true);
  EXPECT_FALSE(Muted(Card::kSynth));
  EXPECT_EQ(Left(Card::kSynth), kFullVolume);
  control_.SetSynthState(false);
  EXPECT_TRUE(Muted(Card::kSynth));
  EXPECT_EQ(Left(Card::kSynth), 1);
}

TEST_F(MixerControlTest, ReopenOnlyWhileAnAudioWindowIsRegistered) {
  ASSERT_TRUE(control_.OpenMixer({}));
  // With no client registered, the call returns true and closes the mixer that was open.
  EXPECT_TRUE(control_.ReopenMixerIfNeeded({}, false));
  EXPECT_FALSE(control_.IsOpen());
  Register({Client::CdPlayer});
  // Even with CdPlayer registered, passing true leaves the mixer closed; only the call with false
  // reopens it.
  EXPECT_TRUE(control_.ReopenMixerIfNeeded({}, true));
  EXPECT_FALSE(control_.IsOpen());
  EXPECT_TRUE(control_.ReopenMixerIfNeeded({}, false));
  EXPECT_TRUE(control_.IsOpen());
  // The reopened mixer applies CdPlayer routing, so the CD line is unmuted.
  EXPECT_FALSE(Muted(Card::kCd));
}

// Here the card refuses to open. OpenMixer records kMixerOpen with the kMixerOpenError text and a
// positive Multi-Media code.
TEST_F(MixerControlTest, MixerThatWillNotOpenIsError12) {
  card().FailOpen(true);
  EXPECT_FALSE(control_.OpenMixer({}));
  EXPECT_FALSE(control_.IsOpen());
  const EngineErrorState error = error_.Get();
  EXPECT_EQ(error.kind, ErrorKind::kMixerOpen);
  EXPECT_EQ(error.text, kMixerOpenError);
  EXPECT_GT(error.mmCode, 0);
}

// A refused recording selection fails the whole open, and the speaker level preset to 123/456 is
// what remains afterwards.
TEST_F(MixerControlTest, RefusedRecordingSelectionIsError13AndLeavesTheCardAsFound) {
  ASSERT_EQ(card().SetVolume(Card::kSpeakers, {123, 456}), 0);
  card().FailRecordingSelection(true);
  EXPECT_FALSE(control_.OpenMixer({}));
  EXPECT_FALSE(control_.IsOpen());
  EXPECT_EQ(error_.Get().kind, ErrorKind::kMixerControl);
  EXPECT_EQ(card().Volume(Card::kSpeakers), (ChannelVolume{123, 456}));
}

// The control is never opened here, so the wizard queries work from the device name alone.
TEST_F(MixerControlTest, WizardListsInputLinesAndBoostOfAnyDevice) {
  EXPECT_EQ(control_.ListInputLines(Card::kName),
            (std::vector<std::string>{"Line-In", "Microphone", "CD", "Synth"}));
  EXPECT_TRUE(control_.ListInputLines("No Such Card").empty());
  EXPECT_EQ(control_.BoostState(Card::kName, "Microphone"), 0);
  EXPECT_EQ(control_.BoostState(Card::kName, "Line-In"), 2);
  EXPECT_EQ(control_.BoostState("No Such Card", "Microphone"), 2);
  // ChooseDevice gives the virtual card with an empty pcmName.
  const MixerDeviceInfo device = control_.ChooseDevice();
  EXPECT_EQ(device.name, Card::kName);
  EXPECT_TRUE(device.pcmName.empty());
}

}  // namespace
}  // namespace sonarch
