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

// The C++ type a setting is read as, one per stored type: uint8_t BYTE,
// int16_t SHORT, uint16_t USHORT, int32_t LONG, uint32_t ULONG, float SREAL,
// std::string text.
template <typename T>
concept SettingCppType = std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
    std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, std::string>;

// What Set takes for a setting of type T: every integer as int64_t, so a
// value outside the type's range is refused and reported, not truncated.
template <SettingCppType T>
using SettingArgument =
    std::conditional_t<std::is_integral_v<T>, int64_t,
                       std::conditional_t<std::is_same_v<T, float>, float, std::string>>;

// One setting declared once, with its name, type, default and, for text, its
// width. The program reads and writes settings only through these, so a
// misspelt name, or text given to a number, does not compile.
template <SettingCppType T>
struct SettingKey {
  using Default = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

  std::string_view name;
  Default defaultValue{};
  size_t textWidth = 0;  // most characters a text setting holds

  [[nodiscard]] SettingSpec Spec() const {
    if constexpr (std::is_same_v<T, std::string>) {
      return {std::string(name), SettingType::kText, std::string(defaultValue), textWidth};
    } else if constexpr (std::is_same_v<T, float>) {
      return {std::string(name), SettingType::kSReal, defaultValue};
    } else {
      constexpr SettingType kType = std::is_same_v<T, uint8_t>    ? SettingType::kByte
                                    : std::is_same_v<T, int16_t>  ? SettingType::kShort
                                    : std::is_same_v<T, uint16_t> ? SettingType::kUShort
                                    : std::is_same_v<T, int32_t>  ? SettingType::kLong
                                                                  : SettingType::kULong;
      return {std::string(name), kType, int64_t{defaultValue}};
    }
  }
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

  template <SettingCppType T>
  [[nodiscard]] Status Register(const SettingKey<T>& key) {
    return Register(key.Spec());
  }

  // Asking for an unregistered key is a programming error
  // (std::out_of_range); text is returned by reference.
  template <SettingCppType T>
  [[nodiscard]] decltype(auto) Get(const SettingKey<T>& key) const {
    if constexpr (std::is_same_v<T, std::string>) {
      return Text(key.name);
    } else if constexpr (std::is_same_v<T, float>) {
      return Real(key.name);
    } else {
      return static_cast<T>(Integer(key.name));
    }
  }

  // Refuses a value outside the setting's type range or text width, and a
  // key that was never registered.
  template <SettingCppType T>
  [[nodiscard]] Status Set(const SettingKey<T>& key, SettingArgument<T> value) {
    return Set(key.name, SettingValue(std::move(value)));
  }

  template <SettingCppType T>
  [[nodiscard]] bool Has(const SettingKey<T>& key) const {
    return FindIndex(key.name) >= 0;
  }
  [[nodiscard]] const std::filesystem::path& file() const { return file_; }

 private:
  struct Entry {
    SettingSpec spec;
    SettingValue value;
    SettingValue stored;  // as last read or written
  };

  [[nodiscard]] int64_t Integer(std::string_view key) const;
  [[nodiscard]] float Real(std::string_view key) const;
  [[nodiscard]] const std::string& Text(std::string_view key) const;
  [[nodiscard]] Status Set(std::string_view key, SettingValue value);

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
