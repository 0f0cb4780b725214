#include "settings/preset_book.h"

namespace sonarch {

namespace {

constexpr std::string_view kPresetKey = "KeyPresetSpeechPreset";

Record KeyValues(const DataTable& table, uint8_t kind, std::string_view name) {
  Record values(table.def());
  values.Set("SPEECHPRESET", int64_t{kind});
  values.Set("PRESET", std::string(name));
  return values;
}

}  // namespace

std::string_view PresetName(std::string_view entry) {
  const size_t last = entry.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : entry.substr(0, last + 1);
}

bool PresetBook::Fetch(std::string_view name) {
  return table_.Fetch(kPresetKey, KeyValues(table_, kind_, name)).ok();
}

std::vector<std::string> PresetBook::Names() {
  std::vector<std::string> names;
  if (!table_.SetOrder(kPresetKey).ok()) return names;
  table_.StartFrom(KeyValues(table_, kind_, ""));
  while (table_.Next().ok() && table_.Buffer().Integer("SPEECHPRESET") == kind_) {
    names.push_back(table_.Buffer().Text("PRESET"));
  }
  // A read left open would hold the file against the other window's writes:
  // the DSP and speech windows each keep the presets file open.
  table_.Restart();
  return names;
}

std::optional<PresetRecord> PresetBook::Find(std::string_view name) {
  if (PresetName(name).empty() || !Fetch(PresetName(name))) return std::nullopt;
  return PresetRecord::FromRecord(table_.Buffer());
}

bool PresetBook::CanChange(std::string_view name) {
  if (PresetName(name).empty()) return false;
  if (!Fetch(PresetName(name))) return true;
  return table_.Buffer().Integer("USERRECORD") == 1;
}

bool PresetBook::Save(std::string_view entry, const std::function<void(PresetRecord&)>& fill) {
  const std::string_view name = PresetName(entry);
  if (name.empty()) return false;
  const bool exists = Fetch(name);
  if (exists && table_.Buffer().Integer("USERRECORD") == 0) return false;
  if (!exists) table_.Prime();
  PresetRecord preset = PresetRecord::FromRecord(table_.Buffer());
  fill(preset);
  preset.preset = std::string(name);
  preset.speechPreset = kind_;
  preset.ToRecord(table_.Buffer());
  return exists ? table_.Update().ok() : table_.Insert().ok();
}

bool PresetBook::Delete(std::string_view entry) {
  const std::string_view name = PresetName(entry);
  if (name.empty() || !Fetch(name)) return false;
  return table_.Delete().ok();
}

TableStatus EnsureDefaultPresets(DataTable& table) {
  for (const uint8_t kind : {kReceivePresets, kTransmitPresets}) {
    const Record key = KeyValues(table, kind, kDefaultPreset);
    TableStatus found = table.Fetch(kPresetKey, key);
    if (found.error == TableError::kNotFound) {
      // Every other field zero; the mark as the operator's own follows below.
      table.Buffer().Clear();
      table.Buffer().Set("PRESET", std::string(kDefaultPreset));
      table.Buffer().Set("SPEECHPRESET", int64_t{kind});
      if (TableStatus inserted = table.Insert(); !inserted) return inserted;
    } else if (!found) {
      return found;
    }
    if (table.Buffer().Integer("USERRECORD") != 1) {
      table.Buffer().Set("USERRECORD", int64_t{1});
      if (TableStatus updated = table.Update(); !updated) return updated;
    }
  }
  return {};
}

}  // namespace sonarch
