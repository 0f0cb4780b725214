#include "platform/mixer/mixer_devices.h"

#include <gtest/gtest.h>

#include "platform/mixer/alsa_mixer.h"

namespace sonarch {
namespace {

TEST(MixerDevices, SystemListEndsWithTheVirtualCardAndEveryEntryOpensOrFailsCleanly) {
  MixerDevices devices(MixerDevices::Scope::kSystem);
  const std::vector<MixerDeviceInfo> list = devices.List();
  ASSERT_FALSE(list.empty());
  EXPECT_LE(list.size(), MixerDevices::kMaxDevices);
  EXPECT_EQ(list.back().name, SimulatedMixer::kName);
  EXPECT_TRUE(list.back().pcmName.empty());
  for (const MixerDeviceInfo& device : list) {
    EXPECT_LE(device.name.size(), MixerDevices::kMaxNameLength);
    const OpenedMixer opened = devices.Open(device);
    EXPECT_EQ(opened.device == nullptr, opened.code < 0) << device.name;
  }
}

TEST(MixerDevices, AlsaWithoutSuchCardRefusesToOpen) {
  EXPECT_LE(ListAlsaCards(MixerDevices::kMaxDevices).size(), MixerDevices::kMaxDevices);
  int code = 0;
  EXPECT_EQ(AlsaMixer::Open("hw:CARD=NoSuchSoundCard", code), nullptr);
  EXPECT_LT(code, 0);
}

TEST(MixerDevices, VirtualCardKeepsItsStateAcrossOpenings) {
  MixerDevices devices(MixerDevices::Scope::kSimulatedOnly);
  const std::vector<MixerDeviceInfo> list = devices.List();
  ASSERT_EQ(list.size(), 1u);
  {
    OpenedMixer first = devices.Open(list[0]);
    ASSERT_NE(first.device, nullptr);
    EXPECT_EQ(first.device->SetVolume(SimulatedMixer::kCd, {100, 200}), 0);
    EXPECT_EQ(first.device->SetMute(SimulatedMixer::kCd, true), 0);
  }
  OpenedMixer second = devices.Open(list[0]);
  ASSERT_NE(second.device, nullptr);
  EXPECT_EQ(second.device->Volume(SimulatedMixer::kCd), (ChannelVolume{100, 200}));
  EXPECT_EQ(second.device->Mute(SimulatedMixer::kCd), true);

  devices.VirtualCard().FailOpen(true);
  const OpenedMixer refused = devices.Open(list[0]);
  EXPECT_EQ(refused.device, nullptr);
  EXPECT_LT(refused.code, 0);
}

TEST(MixerDevices, VirtualCardOffersOnlyTheControlsItsLinesHave) {
  SimulatedMixer card;
  const std::vector<MixerLine>& lines = card.Lines();
  EXPECT_EQ(lines[SimulatedMixer::kSpeakers].type, LineType::kSpeakers);
  EXPECT_EQ(lines[SimulatedMixer::kRecording].type, LineType::kRecording);
  EXPECT_EQ(lines[SimulatedMixer::kPcm].type, LineType::kWaveOut);
  EXPECT_EQ(card.Mute(SimulatedMixer::kRecordLineIn), std::nullopt);
  EXPECT_LT(card.SetMute(SimulatedMixer::kRecordLineIn, true), 0);
  EXPECT_EQ(card.Boost(SimulatedMixer::kLineIn), std::nullopt);
  EXPECT_LT(card.SetRecordingSelection({true}), 0);  // one flag per choice
  EXPECT_EQ(card.SetRecordingSelection({true, false, false}), 0);
  std::vector<bool> selection;
  EXPECT_EQ(card.ReadRecordingSelection(selection), 0);
  EXPECT_EQ(selection, (std::vector<bool>{true, false, false}));
}

// The virtual sound card hears its input at the selected source's volume.
TEST(MixerDevices, VirtualCardCaptureGainFollowsTheSelectedRecordingSource) {
  SimulatedMixer card;
  const auto gain = card.CaptureGain();
  EXPECT_FLOAT_EQ(gain->load(), 1.0f);  // Microphone, half scale
  ASSERT_EQ(card.SetVolume(SimulatedMixer::kRecordMicrophone, {0x4000, 0x4000}), 0);
  EXPECT_FLOAT_EQ(gain->load(), 0.5f);
  ASSERT_EQ(card.SetVolume(SimulatedMixer::kMicrophone, {0, 0}), 0);  // the speakers' mix
  EXPECT_FLOAT_EQ(gain->load(), 0.5f);
  ASSERT_EQ(card.SetRecordingSelection({true, false, false}), 0);
  EXPECT_FLOAT_EQ(gain->load(), 1.0f);  // Line-In, untouched
  ASSERT_EQ(card.SetRecordingSelection({false, false, false}), 0);
  EXPECT_FLOAT_EQ(gain->load(), 0.0f);
}

}  // namespace
}  // namespace sonarch
