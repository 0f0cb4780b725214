#include "data/bandplan/band_plan_file.h"

#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

// Reads `field` of every row of `table` in the order of `key`.
std::vector<std::string> ListOf(DataTable& table, std::string_view key, std::string_view field) {
  std::vector<std::string> list;
  if (!table.SetOrder(key)) return list;
  while (table.Next()) list.push_back(table.Buffer().Text(field));
  return list;
}

bool Listed(const std::vector<std::string>& list, std::string_view value) {
  for (const std::string& entry : list) {
    if (EqualsNoCase(entry, value)) return true;
  }
  return false;
}

TableStatus AddEntry(DataTable& table, std::string_view field, const std::string& value,
                     int64_t userRecord) {
  table.Prime();
  table.Buffer().Set(field, value);
  table.Buffer().Set("USERRECORD", userRecord);
  return table.Insert();
}

}  // namespace

BandPlanNames NamesOf(const std::string& path) {
  return {path, path + "\\!Bands", path + "\\!OpModes"};
}

bool HasBandPlanExtension(std::string_view name) {
  return name.size() >= kBandPlanExtension.size() &&
         EqualsNoCase(name.substr(name.size() - kBandPlanExtension.size()), kBandPlanExtension);
}

std::string WithBandPlanExtension(std::string name) {
  if (!HasBandPlanExtension(name)) name += kBandPlanExtension;
  return name;
}

bool BandPlanFilter::Passes(std::string_view segmentBand, std::string_view segmentOpMode) const {
  return (EqualsNoCase(band, kAllEntries) || EqualsNoCase(band, segmentBand)) &&
         (EqualsNoCase(opMode, kAllEntries) || EqualsNoCase(opMode, segmentOpMode));
}

BandPlanFile::BandPlanFile(ErrorCatalogue& messages)
    : plan_(CatalogueTable("BANDPLAN"), messages),
      bands_(CatalogueTable("BANDS"), messages),
      opModes_(CatalogueTable("OPMODES"), messages) {}

TableStatus BandPlanFile::Open(const std::string& path) {
  Close();
  const BandPlanNames names = NamesOf(path);
  plan_.SetFileName(names.plan);
  bands_.SetFileName(names.bands);
  opModes_.SetFileName(names.opModes);
  for (DataTable* table : {&plan_, &bands_, &opModes_}) {
    if (TableStatus opened = table->Open(); !opened) {
      Close();
      return opened;
    }
  }
  path_ = path;
  return {};
}

void BandPlanFile::Close() {
  plan_.Close();
  bands_.Close();
  opModes_.Close();
  path_.clear();
}

TableStatus BandPlanFile::CompleteLists() {
  std::vector<std::string> bands = Bands();
  std::vector<std::string> opModes = OpModes();
  if (!Listed(bands, kAllEntries)) {
    if (TableStatus added = AddEntry(bands_, "BAND", std::string(kAllEntries), 0); !added)
      return added;
    bands.emplace_back(kAllEntries);
  }
  if (!Listed(opModes, kAllEntries)) {
    if (TableStatus added = AddEntry(opModes_, "OPMODE", std::string(kAllEntries), 0); !added)
      return added;
    opModes.emplace_back(kAllEntries);
  }
  // The segments in file order; a write ends a read, so they are read first.
  std::vector<std::pair<std::string, std::string>> used;
  plan_.ClearOrder();
  TableStatus read;
  while ((read = plan_.Next())) {
    used.emplace_back(plan_.Buffer().Text("BAND"), plan_.Buffer().Text("OPMODE"));
  }
  if (read.error != TableError::kNotFound) return read;
  for (const auto& [band, opMode] : used) {
    if (!Listed(bands, band)) {
      if (TableStatus added = AddEntry(bands_, "BAND", band, 0); !added) return added;
      bands.push_back(band);
    }
    if (!Listed(opModes, opMode)) {
      if (TableStatus added = AddEntry(opModes_, "OPMODE", opMode, 0); !added) return added;
      opModes.push_back(opMode);
    }
  }
  return {};
}

std::vector<std::string> BandPlanFile::Bands() {
  return ListOf(bands_, "KeyBand", "BAND");
}

std::vector<std::string> BandPlanFile::OpModes() {
  return ListOf(opModes_, "KeyOpMode", "OPMODE");
}

TableStatus BandPlanFile::AddBand(const std::string& band) {
  return AddEntry(bands_, "BAND", band, 1);
}

TableStatus BandPlanFile::AddOpMode(const std::string& opMode) {
  return AddEntry(opModes_, "OPMODE", opMode, 1);
}

TableStatus BandPlanFile::RemoveUnusedOpModes(const std::function<bool()>& ask) {
  return RemoveUnused(opModes_, "OPMODE", "KeyOpMode", ask);
}

TableStatus BandPlanFile::RemoveUnusedBands(const std::function<bool()>& ask) {
  return RemoveUnused(bands_, "BAND", "KeyBand", ask);
}

TableStatus BandPlanFile::RemoveUnused(DataTable& list, std::string_view field,
                                       std::string_view segmentKey,
                                       const std::function<bool()>& ask) {
  if (TableStatus ordered = list.SetOrder(segmentKey); !ordered) return ordered;
  std::vector<Record> entries;
  TableStatus read;
  while ((read = list.Next())) entries.push_back(list.Buffer());
  if (read.error != TableError::kNotFound) return read;
  bool asked = false;
  for (const Record& entry : entries) {
    if (EqualsNoCase(entry.Text(field), kAllEntries)) continue;
    const TableStatus used = plan_.Fetch(segmentKey, [&] {
      Record values(plan_.def());
      values.Set(field, entry.Text(field));
      return values;
    }());
    if (used) continue;
    if (used.error != TableError::kNotFound) return used;
    if (!asked) {
      if (!ask()) return {};
      asked = true;
    }
    list.Buffer() = entry;
    if (TableStatus deleted = list.Delete(); !deleted) return deleted;
  }
  return {};
}

}  // namespace sonarch
