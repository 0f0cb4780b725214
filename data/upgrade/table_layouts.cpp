/*
 * Records which layout versions each table's files may hold and what the record looked like in
 * versions that differ from the catalogue. kLayouts gives each table prefix a file identifier, an
 * upgrade option and its version list. BuildEarlier copies catalogue definitions and edits their
 * fields or keys to rebuild the older layouts. LayoutDef looks a version up among those and falls
 * back to the catalogue, so only versions that changed need an entry.
 */
#include "data/upgrade/table_layouts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

using F = FieldType;

// Version lists shared by several tables, oldest first; a file whose user_version is missing from
// its table's list reads as unrecognised in DetectVersion.
constexpr int kSame[] = {0, 4};
constexpr int kLog[] = {0, 4, 5};
constexpr int kPresets[] = {0, 1, 3, 4};
constexpr int kWithOne[] = {0, 1, 4};
constexpr int kFromOne[] = {1, 4};
constexpr int kFromTwo[] = {2, 4};

// Example: LOG accepts versions 0, 4 and 5; 0 and 4 have rebuilt descriptions in BuildEarlier,
// while 5 falls through to the catalogue in LayoutDef. fileId is the key under which version
// records are read and written.
constexpr std::array<TableLayouts, 16> kLayouts{{
    {"LOG", 1, UpgradeOption::kPlain, kLog},
    {"PRE", 4, UpgradeOption::kImport, kPresets},
    {"BANDPLAN", 10, UpgradeOption::kImport, kSame},
    {"OPMODES", 11, UpgradeOption::kImport, kSame},
    {"BANDS", 14, UpgradeOption::kImport, kSame},
    {"BANDGRAPH", 15, UpgradeOption::kIgnored, kSame},
    {"CWABV", 16, UpgradeOption::kImport, kWithOne},
    {"QSIG", 18, UpgradeOption::kImport, kSame},
    {"CALLPRE", 19, UpgradeOption::kImport, kSame},
    {"CODE", 21, UpgradeOption::kImport, kSame},
    {"COMP", 22, UpgradeOption::kPlain, kWithOne},
    {"ILGA", 25, UpgradeOption::kPlain, kSame},
    {"CITY", 26, UpgradeOption::kPlain, kSame},
    {"QUERY", 28, UpgradeOption::kPlain, kSame},
    {"CTCSS", 29, UpgradeOption::kIgnored, kFromOne},
    {"BLOB", 30, UpgradeOption::kPlain, kFromTwo},
}};

// The presets record before the equaliser, expander, tone-decode and speech
// fields were added (version 0), and with the two tone-decode fields
// (version 1).
std::vector<FieldDef> PresetFields(bool toneDecode) {
  // The two tone-decode fields go between REJECTWIDTHFREQ and SHIFTFREQ, matching the stored
  // column order of version 1.
  std::vector<FieldDef> fields{{"PRESET", F::kString, 25},
                               {"AGC", F::kByte},
                               {"AUTONOTCH", F::kByte},
                               {"AUTOPEAK", F::kByte},
                               {"SQUELCH", F::kByte},
                               {"SQUELCHCUT", F::kByte},
                               {"LMS", F::kByte},
                               {"LMSLEN", F::kByte},
                               {"LMSDELAY", F::kByte},
                               {"LOWPASS", F::kByte},
                               {"LOWFREQ", F::kSReal},
                               {"HIGHPASS", F::kByte},
                               {"HIGHFREQ", F::kSReal},
                               {"BANDPASS1", F::kByte},
                               {"BANDPASSFREQ1", F::kSReal},
                               {"BANDPASSWIDTHFREQ1", F::kSReal},
                               {"BANDPASS2", F::kByte},
                               {"BANDPASSFREQ2", F::kSReal},
                               {"BANDPASSWIDTHFREQ2", F::kSReal},
                               {"BANDREJECT", F::kByte},
                               {"REJECTFREQ", F::kSReal},
                               {"REJECTWIDTHFREQ", F::kSReal}};
  if (toneDecode) {
    fields.push_back({"DECODEDTMF", F::kByte});
    fields.push_back({"DECODECTCSS", F::kByte});
  }
  fields.push_back({"SHIFTFREQ", F::kSReal});
  fields.push_back({"USERRECORD", F::kByte});
  return fields;
}

// Starting from the current catalogue definition means only what differs has to be edited; the
// name is kept, so the table is found under the same name in an old file.
TableDef Earlier(std::string_view prefix, std::string_view layoutName) {
  TableDef def = CatalogueTable(prefix);
  def.description = layoutName;
  return def;
}

struct EarlierLayout {
  std::string_view prefix;
  int version;
  TableDef def;
};

std::vector<EarlierLayout> BuildEarlier() {
  std::vector<EarlierLayout> layouts;
  // Versions 0 and 1 key presets on PRESET alone; version 3 keeps the catalogue fields but keys on
  // SPEECHPRESET then PRESET.
  const KeyDef presetKey{"KeyPreset", {"PRESET"}, true, true, true, true, {}};

  TableDef pre0 = Earlier("PRE", "V0_PRE");
  pre0.fields = PresetFields(false);
  pre0.keys = {presetKey};
  TableDef pre1 = Earlier("PRE", "V1_PRE");
  pre1.fields = PresetFields(true);
  pre1.keys = {presetKey};
  TableDef pre3 = Earlier("PRE", "V3_PRE");
  pre3.keys = {{"KeyPreset", {"SPEECHPRESET", "PRESET"}, true, true, true, true, {}}};
  layouts.push_back({"PRE", 0, std::move(pre0)});
  layouts.push_back({"PRE", 1, std::move(pre1)});
  layouts.push_back({"PRE", 3, std::move(pre3)});

  TableDef comp0 = Earlier("COMP", "V0_COMP");
  // COMP version 0 is the catalogue record minus EXTRACTONCE; versions 1 and 4 use the catalogue
  // record as it is.
  std::erase_if(comp0.fields, [](const FieldDef& field) { return field.name == "EXTRACTONCE"; });
  layouts.push_back({"COMP", 0, std::move(comp0)});

  // The log book before it kept each contact's ADIF record.
  for (const auto& [version, name] : {std::pair{0, "V0_LOG"}, std::pair{4, "V4_LOG"}}) {
    TableDef log = Earlier("LOG", name);
    std::erase_if(log.fields, [](const FieldDef& field) { return field.name == "ADIF"; });
    layouts.push_back({"LOG", version, std::move(log)});
  }

  TableDef query0 = Earlier("QUERY", "V0_QUERY");
  // QUERY version 0 keeps the catalogue fields and replaces only the key list.
  query0.keys = {{"ByQueryName", {"QUERYNAME"}, false, true, false, false, {}}};
  layouts.push_back({"QUERY", 0, std::move(query0)});

  // Runs last, after all edits to fields and keys, for every rebuilt layout.
  for (EarlierLayout& layout : layouts) DeriveColumns(layout.def);
  return layouts;
}

}  // namespace

const TableLayouts& LayoutsOf(std::string_view prefix) {
  for (const TableLayouts& layouts : kLayouts) {
    // Prefixes match without regard to case; an unknown prefix throws, so a TableVersionManager
    // for such a table fails to construct.
    if (EqualsNoCase(layouts.prefix, prefix)) return layouts;
  }
  throw std::out_of_range("No layouts for " + std::string(prefix));
}

const TableDef& LayoutDef(std::string_view prefix, int version) {
  // The check comes before the static initialisation, so a bad version throws without building the
  // layouts.
  if (version < 0) throw std::invalid_argument("Illegal file version " + std::to_string(version));
  // Built on the first call and kept for the program's lifetime, so the references returned stay
  // valid.
  static const std::vector<EarlierLayout> earlier = BuildEarlier();
  for (const EarlierLayout& layout : earlier) {
    if (layout.version == version && EqualsNoCase(layout.prefix, prefix)) return layout.def;
  }
  // No rebuilt entry means the version stored the catalogue record, e.g. LOG version 5 or PRE
  // version 4.
  return CatalogueTable(prefix);
}

std::string ImportName(std::string_view file) {
  std::filesystem::path path{std::string(file)};
  // Only the last extension is swapped: "log.dat" becomes "log.new", "a.b.dat" becomes "a.b.new",
  // and a name with no extension gains ".new".
  path.replace_extension(".new");
  return path.string();
}

}  // namespace sonarch
