// The program's INI file, which the operator may edit by hand. Whatever the
// text, parsing must not crash; setting a value must keep every other key
// and read back as set; a value any setting of the program accepts must be
// of its type and range and read back the same once written; and loading
// them all from the file must not fail.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/startup/error_catalogue.h"
#include "data/startup/ini_file.h"
#include "data/startup/preserved_settings.h"
#include "data/startup/settings_store.h"
#include "fuzz_input.h"
#include "quiet_sink.h"

namespace {

bool InRange(const sonarch::SettingSpec& spec, const sonarch::SettingValue& value) {
  using sonarch::SettingType;
  if (spec.type == SettingType::kText) {
    const auto* text = std::get_if<std::string>(&value);
    return text != nullptr && text->size() <= spec.textWidth;
  }
  if (spec.type == SettingType::kSReal) return std::holds_alternative<float>(value);
  const auto* number = std::get_if<int64_t>(&value);
  if (number == nullptr) return false;
  switch (spec.type) {
    case SettingType::kByte:
      return *number >= 0 && *number <= UINT8_MAX;
    case SettingType::kShort:
      return *number >= INT16_MIN && *number <= INT16_MAX;
    case SettingType::kUShort:
      return *number >= 0 && *number <= UINT16_MAX;
    case SettingType::kLong:
      return *number >= INT32_MIN && *number <= INT32_MAX;
    default:
      return *number >= 0 && *number <= UINT32_MAX;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const std::string_view text = fuzz::Text(data, size);
  IniContents before;
  ParseIni(text, before);

  const std::vector<std::pair<std::string, std::string>> values = {{"Fuzz Key", "a=b ; c"}};
  IniContents after;
  ParseIni(MergeIni(text, "Preserved", values), after);
  fuzz::Require(after["Preserved"]["Fuzz Key"] == "a=b ; c");
  for (const auto& [section, keys] : before) {
    for (const auto& [key, value] : keys) {
      if (NoCaseLess{}(section, "Preserved") || NoCaseLess{}("Preserved", section) ||
          NoCaseLess{}(key, "Fuzz Key") || NoCaseLess{}("Fuzz Key", key)) {
        fuzz::Require(after[section][key] == value);
      }
    }
  }

  for (const SettingSpec& spec : PreservedSettings()) {
    SettingValue value;
    if (!ParseSetting(spec, text, value)) continue;
    fuzz::Require(InRange(spec, value));
    SettingValue again;
    fuzz::Require(ParseSetting(spec, FormatSetting(value), again) && again == value);
  }

  fuzz::QuietSink sink;
  ErrorCatalogue messages(sink);
  SettingsStore store(fuzz::InputFile("RADIO.INI", data, size), "Preserved", messages);
  fuzz::Require(RegisterPreservedSettings(store).ok());
  (void)store.Load();
  return 0;
}
