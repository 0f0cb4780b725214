/*
 * Keeps typed settings for one section of an INI file, turns their values into text and back, and
 * checks each spec as it is registered. Each entry holds its spec, its current value and the value
 * last read or written. Load sets both values, Set changes only the current value, and Save writes
 * the entries whose two values differ and then makes them equal. Prepare may add ".INI" to the
 * path, so it must come before Load and Save. All key lookups are a linear search that ignores
 * case.
 */
#include "data/startup/settings_store.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "data/startup/command_line.h"

namespace sonarch {
namespace {

// Inclusive bounds of an integer setting type.
struct Range {
  int64_t lo;
  int64_t hi;
};

// Only integer types reach this in this file. The {0, 0} returned for real and text types is never
// consulted.
Range RangeOf(SettingType type) {
  switch (type) {
    case SettingType::kByte:
      return {0, 255};
    case SettingType::kShort:
      return {-32768, 32767};
    case SettingType::kUShort:
      return {0, 65535};
    case SettingType::kLong:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case SettingType::kULong:
      return {0, std::numeric_limits<uint32_t>::max()};
    case SettingType::kSReal:
    case SettingType::kText:
      break;
  }
  return {0, 0};
}

// The variant's alternative must match the spec's type. Text width is counted in bytes. For
// example, 256 does not fit a kByte, and "Classic" (7 characters) fits a width of 8.
bool Fits(const SettingSpec& spec, const SettingValue& value) {
  switch (spec.type) {
    case SettingType::kSReal:
      return std::holds_alternative<float>(value);
    case SettingType::kText:
      return std::holds_alternative<std::string>(value) &&
             std::get<std::string>(value).size() <= spec.textWidth;
    default: {
      if (!std::holds_alternative<int64_t>(value)) return false;
      const Range range = RangeOf(spec.type);
      const int64_t v = std::get<int64_t>(value);
      return v >= range.lo && v <= range.hi;
    }
  }
}

// Characters no file name may hold on either of the systems the files
// travel between.
bool ValidFileName(const std::string& name) {
  // The name is rejected if it is empty, if it is "." or "..", or if any character is a control
  // character or one of the listed ones.
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Text longer than the width is cut, not refused. With width 8, "ClassicXYZ" loads as "ClassicX".
// Set, by contrast, refuses such a value.
bool ParseSetting(const SettingSpec& spec, std::string_view text, SettingValue& out) {
  if (spec.type == SettingType::kText) {
    out = std::string(text.substr(0, spec.textWidth));
    return true;
  }
  const char* end = text.data() + text.size();
  if (spec.type == SettingType::kSReal) {
    float v = 0;
    // The check that ptr equals end rejects trailing text such as "1.5s". from_chars also accepts
    // no leading spaces or '+'.
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // nan and inf parse, but no setting is either.
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    out = v;
    return true;
  }
  int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  const Range range = RangeOf(spec.type);
  // The value is parsed as int64_t and then checked against the type's range. So "256" fails for
  // kByte, "-1" fails for kULong, and a number beyond int64_t makes ec non-zero.
  if (ec != std::errc() || ptr != end || v < range.lo || v > range.hi) return false;
  out = v;
  return true;
}

// Text is returned unchanged. Numbers use to_chars' shortest round-trip form, so 1.5f becomes
// "1.5". The 32-character buffer holds the 20 characters of the longest int64_t.
std::string FormatSetting(const SettingValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  char buffer[32];
  const auto result = std::holds_alternative<float>(value)
                          ? std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value))
                          : std::to_chars(buffer, buffer + sizeof buffer, std::get<int64_t>(value));
  return std::string(buffer, result.ptr);
}

// Only stores its arguments; the file is not touched here.
SettingsStore::SettingsStore(std::filesystem::path file, std::string section,
                             ErrorCatalogue& messages, std::chrono::milliseconds lockTimeout)
    : file_(std::move(file)),
      section_(std::move(section)),
      messages_(messages),
      lockTimeout_(lockTimeout) {}

Status SettingsStore::Prepare() {
  const std::string name = file_.filename().string();
  // These checks see only the file-name part, and the comparisons ignore case.
  if (EqualsNoCase(name, "WIN.INI") || EqualsNoCase(name, "SYSTEM.INI") || !ValidFileName(name)) {
    return Status::Error("Invalid file name (" + file_.string() +
                         ") specified for persistent variables");
  }
  // "SETTINGS" becomes "SETTINGS.INI". A name that already has any extension is kept as is.
  if (!file_.has_extension()) file_ += ".INI";
  const std::filesystem::path folder = file_.parent_path();
  std::error_code error;
  // A path with no folder part skips this step. The error_code overloads report failures instead
  // of throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error) {
      return Status::Error("Directory " + folder.string() + " of file " + file_.string() +
                           " does not exist!");
    }
  }
  return Status::Ok();
}

// An empty key, a key already registered under any letter case, or a default that does not fit the
// type is refused. The value and the stored value both start at the default, so an untouched
// setting is never written by Save.
Status SettingsStore::Register(const SettingSpec& spec, std::string_view variable) {
  if (spec.key.empty())
    return Status::Error("No setting name for variable " + std::string(variable));
  if (FindIndex(spec.key) >= 0) return Status::Error("Setting " + spec.key + " registered twice");
  if (!Fits(spec, spec.defaultValue)) {
    return Status::Error("Default of setting " + spec.key + " does not fit its type");
  }
  entries_.push_back({spec, spec.defaultValue, spec.defaultValue});
  return Status::Ok();
}

// Only a lock timeout shows a notice. The status is returned unchanged either way.
Status SettingsStore::Report(Status status) {
  if (!status && status.message().starts_with("Timeout occured")) {
    (void)messages_.ShowText(Severity::kNotice, IniFile::kLockErrorTitle, status.message());
  }
  return status;
}

Status SettingsStore::Load() {
  IniContents contents;
  if (Status read = IniFile(file_, lockTimeout_).Read(contents); !read) {
    return Report(std::move(read));
  }
  const auto section = contents.find(section_);
  // If the section is missing, every setting keeps its default.
  if (section == contents.end()) return Status::Ok();
  for (Entry& entry : entries_) {
    const auto found = section->second.find(entry.spec.key);
    if (found == section->second.end()) continue;
    SettingValue value;
    // A value that does not parse leaves the default in place without any message. A parsed value
    // also becomes the stored value, so Save does not write it back unchanged.
    if (ParseSetting(entry.spec, found->second, value)) entry.value = entry.stored = value;
  }
  return Status::Ok();
}

Status SettingsStore::Save() {
  std::vector<std::pair<std::string, std::string>> changed;
  for (const Entry& entry : entries_) {
    // For example, a value loaded as 6 and set to 8 is written. If it is set back to 6, it is not
    // written.
    if (entry.value != entry.stored) {
      changed.emplace_back(entry.spec.key, FormatSetting(entry.value));
    }
  }
  if (Status written = IniFile(file_, lockTimeout_).Write(section_, changed); !written) {
    return Report(std::move(written));
  }
  // This runs only after a successful write. After a failure the old stored values remain, so a
  // later Save tries again.
  for (Entry& entry : entries_) entry.stored = entry.value;
  return Status::Ok();
}

// Returns -1 when no key matches.
int SettingsStore::FindIndex(std::string_view key) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (EqualsNoCase(entries_[i].spec.key, key)) return static_cast<int>(i);
  }
  return -1;
}

// Unlike Set, a missing key here throws.
const SettingsStore::Entry& SettingsStore::At(std::string_view key) const {
  const int index = FindIndex(key);
  if (index < 0) throw std::out_of_range("Setting " + std::string(key) + " is not registered");
  return entries_[static_cast<size_t>(index)];
}

// std::get throws if the alternative differs. The typed Get in the header picks the accessor that
// matches the setting's type.
int64_t SettingsStore::Integer(std::string_view key) const {
  return std::get<int64_t>(At(key).value);
}

float SettingsStore::Real(std::string_view key) const {
  return std::get<float>(At(key).value);
}

const std::string& SettingsStore::Text(std::string_view key) const {
  return std::get<std::string>(At(key).value);
}

// An unknown key returns an error status instead of throwing. A value that does not fit leaves the
// old value in place.
Status SettingsStore::Set(std::string_view key, SettingValue value) {
  const int index = FindIndex(key);
  if (index < 0) return Status::Error("Setting " + std::string(key) + " is not registered");
  Entry& entry = entries_[static_cast<size_t>(index)];
  if (!Fits(entry.spec, value)) {
    return Status::Error("Value " + FormatSetting(value) + " does not fit setting " +
                         entry.spec.key);
  }
  entry.value = std::move(value);
  return Status::Ok();
}

}  // namespace sonarch
