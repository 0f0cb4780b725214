/*
 * Checks SettingsStore, which reads and writes the registered settings of one section of an INI
 * file. It covers defaults for absent or unusable values, the limits of each setting's type, and
 * writing back only what changed while keeping the rest of the file and a backup. It also covers
 * waiting for another process's lock up to a timeout, and the rules for the settings file's own
 * name and folder. The fixture's stores run Prepare and then RegisterPreservedSettings before any
 * Load, Set or Save. Failures show both as a Status and as messages caught by the RecordingSink
 * behind the ErrorCatalogue.
 */
#include "data/startup/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "data/startup/preserved_settings.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<SettingsStore> MakeStore(
      std::chrono::milliseconds lockTimeout = IniFile::kLockTimeout) {
    // Prepare and registration are checked with EXPECT, because ASSERT cannot return from a
    // function that returns a value. A failure is still recorded and the store handed back.
    auto store = std::make_unique<SettingsStore>(file_, "Preserved", messages_, lockTimeout);
    EXPECT_TRUE(store->Prepare().ok());
    EXPECT_TRUE(RegisterPreservedSettings(*store).ok());
    return store;
  }

  TempFolder folder_;
  std::string file_ = folder_.File("SETTINGS.INI");
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(SettingsStoreTest, FileWithoutPreservedSectionGivesDefaults) {
  // Keys with the right names in another section are ignored, so MixerLine and SampleRate keep
  // their defaults.
  WriteText(file_, "[Other]\nMixerLine=Microphone\nSampleRate=8000\n");
  auto store = MakeStore();
  ASSERT_TRUE(store->Load().ok());
  EXPECT_EQ(store->Get(kMixerLineSetting), "Line-In");
  EXPECT_EQ(store->Get(kBufferTimeSetting), 1.5f);
  EXPECT_EQ(store->Get(kSampleRateSetting), 11024u);
  EXPECT_EQ(store->Get(kRecord16Setting), 1);
  EXPECT_EQ(store->Get(kRecordEventSetting), 1);
  EXPECT_EQ(store->Get(kLogbookFileSetting), "Default Logbook.ral");
  EXPECT_EQ(store->Get(kIlgDataFileSetting), "ilgsdEmpty.dbf");
  EXPECT_EQ(store->Get(kDspWaveOutputFileSetting), "DSPOut.wav");
  EXPECT_EQ(store->Get(kMixerLineBoostSetting), 2);
  EXPECT_EQ(store->Get(kBypassVolumeFactorSetting), 3);
  EXPECT_EQ(store->Get(kDtmfRecTimeSetting), 1.0f);
}

TEST_F(SettingsStoreTest, LoadsRegisteredKeysAndKeepsDefaultsForBadValues) {
  // The section name matches without regard to case, and spaces around key and value are trimmed.
  // A value may hold =, since F5Text keeps everything after its first =.
  WriteText(file_,
            "[preserved]\n"
            " SampleRate = 44100 \n"
            "BufferTime=0.75\n"
            "InputLevel=70000\n"              // beyond USHORT
            "Record16=yes\n"                  // not a number
            "DTMFRecSequence=123456789ABC\n"  // longer than text(10)
            "F5Text=CQ CQ DE =test\n"
            "Unregistered=1\n");
  auto store = MakeStore();
  ASSERT_TRUE(store->Load().ok());
  EXPECT_EQ(store->Get(kSampleRateSetting), 44100);
  EXPECT_EQ(store->Get(kBufferTimeSetting), 0.75f);
  // 70000 does not fit InputLevel's unsigned short, so its default of 0 stays. An overlong text,
  // by contrast, is cut to its ten characters on load rather than refused.
  EXPECT_EQ(store->Get(kInputLevelSetting), 0);
  EXPECT_EQ(store->Get(kRecord16Setting), 1);
  EXPECT_EQ(store->Get(kDtmfRecSequenceSetting), "123456789A");
  EXPECT_EQ(store->Get(FunctionKeySetting(5).text), "CQ CQ DE =test");
  EXPECT_FALSE(store->Has(SettingKey<uint8_t>{"Unregistered"}));
}

// A hand-edited or damaged file can hold "nan" or "inf", which the number
// reader takes; no setting of the program may become one.
TEST_F(SettingsStoreTest, NotANumberOrInfinityKeepsTheDefault) {
  // 1e39 is finite as a double but beyond the range of float, so it is refused along with nan and
  // the infinities.
  for (const char* value : {"nan", "-nan", "inf", "-infinity", "1e39"}) {
    WriteText(file_, std::string("[preserved]\nBufferTime=") + value + "\n");
    auto store = MakeStore();
    ASSERT_TRUE(store->Load().ok());
    EXPECT_EQ(store->Get(kBufferTimeSetting), kBufferTimeSetting.defaultValue) << value;
  }
}

// The function keys' names are spelt out in a table the compiler cannot
// check; the file written by earlier versions holds exactly these.
TEST_F(SettingsStoreTest, EveryFunctionKeySettingIsRegisteredUnderItsName) {
  auto store = MakeStore();
  // Every key from the first to the last function key must be registered under its F-number names.
  // One index beyond either end throws std::out_of_range.
  for (int key = kFirstSettingsFunctionKey; key <= kLastSettingsFunctionKey; ++key) {
    const FunctionKeySettings& settings = FunctionKeySetting(key);
    const std::string f = "F" + std::to_string(key);
    EXPECT_EQ(settings.text.name, f + "Text");
    EXPECT_EQ(settings.wave.name, f + "Wave");
    EXPECT_EQ(settings.waveRepeat.name, f + "WaveRepeat");
    EXPECT_EQ(settings.waveWait.name, f + "WaveWait");
    EXPECT_EQ(settings.program.name, f + "Prg");
    EXPECT_TRUE(store->Has(settings.text) && store->Has(settings.wave) &&
                store->Has(settings.waveRepeat) && store->Has(settings.waveWait) &&
                store->Has(settings.program))
        << f;
  }
  EXPECT_THROW((void)FunctionKeySetting(kFirstSettingsFunctionKey - 1), std::out_of_range);
  EXPECT_THROW((void)FunctionKeySetting(kLastSettingsFunctionKey + 1), std::out_of_range);
}

TEST_F(SettingsStoreTest, WritesOnlyChangedValuesAndRoundTrips) {
  auto store = MakeStore();
  // Loading without a file keeps every default and is not an error.
  ASSERT_TRUE(store->Load().ok());  // no file yet
  ASSERT_TRUE(store->Set(kSampleRateSetting, int64_t{22050}).ok());
  ASSERT_TRUE(store->Set(kBufferTimeSetting, 2.25f).ok());
  ASSERT_TRUE(store->Set(kComPortSetting, std::string("/dev/ttyUSB0")).ok());
  ASSERT_TRUE(store->Set(kDisplaySpeedSetting, int64_t{6}).ok());  // unchanged
  ASSERT_TRUE(store->Save().ok());
  // Only the three changed values are written, under the section name the store was given.
  // DisplaySpeed, set to the value it already held, stays out.
  EXPECT_EQ(ReadText(file_),
            "[Preserved]\nSampleRate=22050\nBufferTime=2.25\nComPort=/dev/ttyUSB0\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.File("SETTINGS.BAK")));  // nothing to back up

  // A second save with nothing changed leaves the file alone.
  const auto written = std::filesystem::last_write_time(file_);
  ASSERT_TRUE(store->Save().ok());
  EXPECT_EQ(std::filesystem::last_write_time(file_), written);

  auto again = MakeStore();
  ASSERT_TRUE(again->Load().ok());
  EXPECT_EQ(again->Get(kSampleRateSetting), 22050);
  EXPECT_EQ(again->Get(kBufferTimeSetting), 2.25f);
  EXPECT_EQ(again->Get(kComPortSetting), "/dev/ttyUSB0");
}

TEST_F(SettingsStoreTest, BacksUpAndKeepsTheRestOfTheFile) {
  const std::string before =
      "; comment\n[Registry]\nWeb Update "
      "Checked=1\n[Preserved]\nMixer=hw:1\nSampleRate=8000\n[Tail]\nx=y\n";
  WriteText(file_, before);
  auto store = MakeStore();
  ASSERT_TRUE(store->Load().ok());
  ASSERT_TRUE(store->Set(kSampleRateSetting, int64_t{11025}).ok());
  ASSERT_TRUE(store->Set(kCwCharSpeedSetting, int64_t{25}).ok());
  ASSERT_TRUE(store->Save().ok());
  // The backup holds the file as it was before the save, byte for byte.
  EXPECT_EQ(ReadText(folder_.File("SETTINGS.BAK")), before);
  // SampleRate is replaced where it stood, and the new CWCharSpeed joins the end of the Preserved
  // section before the next one. The comment, the other sections and the unregistered Mixer key
  // survive unchanged.
  EXPECT_EQ(ReadText(file_),
            "; comment\n[Registry]\nWeb Update Checked=1\n[Preserved]\nMixer=hw:1\n"
            "SampleRate=11025\nCWCharSpeed=25\n[Tail]\nx=y\n");
}

TEST_F(SettingsStoreTest, RefusesValuesOutsideTheirType) {
  auto store = MakeStore();
  // Set checks each value against its setting's type. 256 overflows Record16, -40000 lies outside
  // BypassVolumeFactor's range, 11 characters exceed a text of 10, and an unregistered key has no
  // type at all. -3 is accepted, so BypassVolumeFactor takes negative values.
  EXPECT_FALSE(store->Set(kRecord16Setting, int64_t{256}).ok());
  EXPECT_FALSE(store->Set(kBypassVolumeFactorSetting, int64_t{-40000}).ok());
  EXPECT_FALSE(store->Set(kDtmfRecSequenceSetting, std::string(11, '1')).ok());
  EXPECT_FALSE(store->Set(SettingKey<uint8_t>{"Unregistered"}, 1).ok());
  EXPECT_TRUE(store->Set(kBypassVolumeFactorSetting, int64_t{-3}).ok());
  // Registering a setting with an empty name fails, and the message names the variable it was
  // meant for.
  EXPECT_EQ(store->Register({"", SettingType::kByte, int64_t{0}}, "cwSpeed").message(),
            "No setting name for variable cwSpeed");
}

// Holds a lock on the settings file from another open file, as another
// process would.
class HeldLock {
 public:
  // The lock is taken through a descriptor of its own, so the store's attempt conflicts with it as
  // it would with another process's. O_CREAT makes the file if it is absent.
  explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0644)) {
    EXPECT_EQ(flock(fd_, LOCK_EX), 0);
  }
  ~HeldLock() { Release(); }
  // Closing the descriptor drops the flock. Setting fd_ to -1 makes any later call, such as the
  // destructor's after an explicit release, do nothing.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(SettingsStoreTest, WaitsForALockAndReportsATimeout) {
  WriteText(file_, "[Preserved]\nSampleRate=8000\n");
  {
    HeldLock lock(file_);
    // The lock is released from another thread after 300 ms, while Load is waiting, so Load
    // succeeding shows it retries instead of failing at once. The thread holds lock by reference
    // and is joined before lock leaves scope.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      lock.Release();
    });
    auto store = MakeStore();
    EXPECT_TRUE(store->Load().ok());
    release.join();
    EXPECT_EQ(store->Get(kSampleRateSetting), 8000);
  }
  HeldLock lock(file_);
  // With the lock held throughout and a 200 ms timeout, Load must give up and show exactly one
  // File Access Error. Save after a change then fails for the same reason.
  auto store = MakeStore(std::chrono::milliseconds(200));
  const Status loaded = store->Load();
  EXPECT_FALSE(loaded.ok());
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].title, "File Access Error");
  // rfind from position 0 can only match at the start, so a result of 0 means the text begins with
  // the expected prefix.
  EXPECT_EQ(sink_.shown[0].text.rfind("Timeout occured attempting to lock " + file_ + ". ", 0), 0u)
      << sink_.shown[0].text;
  ASSERT_TRUE(store->Set(kSampleRateSetting, int64_t{22050}).ok());
  EXPECT_FALSE(store->Save().ok());
}

struct NameCase {
  std::string name;
  bool accepted;
  std::string resultName;
};

class SettingsFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SettingsFileNameTest, RefusesSystemAndInvalidNames) {
  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages(sink);
  // The sub/dir folders do not exist yet; for an accepted name, Prepare must create them.
  const std::string file = folder.File("sub/dir/" + GetParam().name);
  SettingsStore store(file, "Preserved", messages);
  const Status prepared = store.Prepare();
  ASSERT_EQ(prepared.ok(), GetParam().accepted) << prepared.message();
  if (prepared.ok()) {
    // A name without an extension gains .INI, as Settings becomes Settings.INI.
    EXPECT_EQ(store.file().filename(), GetParam().resultName);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("sub/dir")));
  } else {
    EXPECT_EQ(prepared.message(),
              "Invalid file name (" + file + ") specified for persistent variables");
  }
}

// WIN.INI and system.ini are refused in either case, and names holding | or ? are refused as
// invalid.
INSTANTIATE_TEST_SUITE_P(Names, SettingsFileNameTest,
                         ::testing::Values(NameCase{"SETTINGS.INI", true, "SETTINGS.INI"},
                                           NameCase{"Settings", true, "Settings.INI"},
                                           NameCase{"WIN.INI", false, ""},
                                           NameCase{"system.ini", false, ""},
                                           NameCase{"bad|name.ini", false, ""},
                                           NameCase{"what?.ini", false, ""}));

TEST(SettingsFolderTest, FolderThatCannotBeCreatedEndsTheProgram) {
  TempFolder folder;
  RecordingSink sink;
  ErrorCatalogue messages(sink);
  // A plain file stands where the settings folder should be, so that folder can neither be found
  // nor created.
  WriteText(folder.File("plain"), "a file, not a folder");
  const std::string file = folder.File("plain/SETTINGS.INI");
  SettingsStore store(file, "Preserved", messages);
  const Status prepared = store.Prepare();
  EXPECT_EQ(prepared.message(),
            "Directory " + folder.File("plain") + " of file " + file + " does not exist!");
}

}  // namespace
}  // namespace sonarch
