#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/startup/error_catalogue.h"
#include "data/startup/ini_file.h"
#include "data/startup/status.h"

namespace sonarch {

enum class SettingType : uint8_t { kByte, kShort, kUShort, kLong, kULong, kSReal, kText };

// Integers of every width are held as int64_t, SREAL as float, text as string.
using SettingValue = std::variant<int64_t, float, std::string>;

struct SettingSpec {
  std::string key;
  SettingType type;
  SettingValue defaultValue;
  size_t textWidth = 0;  // most characters a text setting holds
};

// The persistent settings of one INI file and section. Settings are
// registered with their type and default, loaded once, changed by the
// program, and written back at the end: only the values that differ from
// what was last read or written.
class SettingsStore {
 public:
  SettingsStore(std::filesystem::path file, std::string section, ErrorCatalogue& messages,
                std::chrono::milliseconds lockTimeout = IniFile::kLockTimeout);

  // Refuses "WIN.INI", "SYSTEM.INI" and invalid names, gives a name without
  // extension ".INI", and creates the file's folder. A failure is fatal for
  // the caller; the status holds the text to end the program with.
  [[nodiscard]] Status Prepare();

  // `variable` names the program variable behind the setting, for the
  // message about a registration without a key.
  [[nodiscard]] Status Register(const SettingSpec& spec, std::string_view variable = {});
  // Every registered key found in the file replaces the value; a missing key,
  // or a value that does not fit the type, leaves the default.
  [[nodiscard]] Status Load();
  // Writes every value that changed since it was last read or written.
  [[nodiscard]] Status Save();

  // Values; asking for an unregistered key is a programming error
  // (std::out_of_range).
  [[nodiscard]] int64_t Integer(std::string_view key) const;
  [[nodiscard]] float Real(std::string_view key) const;
  [[nodiscard]] const std::string& Text(std::string_view key) const;
  // Typed read: Get<uint16_t>("SampleRate"), Get<float>("BufferTime"),
  // Get<std::string>("MixerLine").
  template <typename T>
  [[nodiscard]] T Get(std::string_view key) const {
    if constexpr (std::is_same_v<T, std::string>) {
      return Text(key);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(Real(key));
    } else {
      return static_cast<T>(Integer(key));
    }
  }

  // Refuses a value outside the setting's type range or text width.
  [[nodiscard]] Status Set(std::string_view key, SettingValue value);

  [[nodiscard]] bool Has(std::string_view key) const { return FindIndex(key) >= 0; }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  struct Entry {
    SettingSpec spec;
    SettingValue value;
    SettingValue stored;  // as last read or written
  };

  [[nodiscard]] int FindIndex(std::string_view key) const;
  [[nodiscard]] const Entry& At(std::string_view key) const;
  // Shows the file-access message when the lock could not be taken.
  Status Report(Status status);

  std::filesystem::path file_;
  std::string section_;
  ErrorCatalogue& messages_;
  std::chrono::milliseconds lockTimeout_;
  std::vector<Entry> entries_;
};

// Parses `text` as a value of `spec`'s type; false when it does not fit.
[[nodiscard]] bool ParseSetting(const SettingSpec& spec, std::string_view text, SettingValue& out);
std::string FormatSetting(const SettingValue& value);

}  // namespace sonarch
