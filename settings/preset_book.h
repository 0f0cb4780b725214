#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue/data_table.h"
#include "data/catalogue/preset_record.h"

namespace sonarch {

inline constexpr uint8_t kReceivePresets = 0;
inline constexpr uint8_t kTransmitPresets = 1;
inline constexpr std::string_view kDefaultPreset = "DEFAULT";

// The presets of one kind (receive or transmit) in the Presets table: what
// the preset strip of the DSP and speech windows looks up, lists, saves and
// deletes. Names are unique per kind without regard to case; a delivered
// preset (USERRECORD 0) can be loaded but neither overwritten nor deleted.
class PresetBook {
 public:
  // `table` must be the open Presets table and outlive the book.
  PresetBook(DataTable& table, uint8_t kind) : table_(table), kind_(kind) {}

  [[nodiscard]] uint8_t kind() const { return kind_; }

  // The names of this kind in key order.
  [[nodiscard]] std::vector<std::string> Names();
  [[nodiscard]] std::optional<PresetRecord> Find(std::string_view name);
  // Whether Save and Delete are enabled for the name in the entry.
  [[nodiscard]] bool CanChange(std::string_view name);

  // Writes the preset: an existing operator's preset is updated, a new name
  // inserted as the operator's own; `fill` sets the fields the window owns.
  // False when nothing was written (empty name, delivered preset, or a
  // failure the table layer has reported).
  bool Save(std::string_view name, const std::function<void(PresetRecord&)>& fill);
  // Deletes the preset of that name; false when there is none.
  bool Delete(std::string_view name);

 private:
  [[nodiscard]] bool Fetch(std::string_view name);

  DataTable& table_;
  uint8_t kind_;
};

// The name in the entry as the table compares it: trailing blanks removed.
std::string_view PresetName(std::string_view entry);

// Both kinds have a "DEFAULT" preset, marked as the operator's own, so the
// windows always open on a preset that may be saved over or deleted. Run at
// every start of the frame; `table` is the open Presets table.
[[nodiscard]] TableStatus EnsureDefaultPresets(DataTable& table);

}  // namespace sonarch
