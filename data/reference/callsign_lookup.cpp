#include "data/reference/callsign_lookup.h"

#include <algorithm>
#include <cctype>

#include "data/catalogue/table_catalogue.h"

namespace sonarch {
namespace {

std::string Upper(std::string_view text) {
  std::string upper;
  for (const char c : text) {
    if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// The characters a range fixes: those before the point from which the start
// runs on with only "A"s and the stop with only "Z"s.
size_t FixedCharacters(const std::string& start, const std::string& stop) {
  size_t fixed = std::max(start.size(), stop.size());
  while (fixed > 1) {
    const size_t i = fixed - 1;
    const bool freeStart = i >= start.size() || start[i] == 'A';
    const bool freeStop = i >= stop.size() || stop[i] == 'Z';
    if (!freeStart || !freeStop) break;
    --fixed;
  }
  return fixed;
}

}  // namespace

CallsignLookup::CallsignLookup(std::vector<PrefixRange> ranges) : rows_(std::move(ranges)) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const PrefixRange& row = rows_[i];
    std::string start = Upper(row.start);
    std::string stop = Upper(row.stop);
    if (start.empty() || stop.empty()) continue;
    const size_t fixed = FixedCharacters(start, stop);
    start.resize(std::min(fixed, start.size()));
    stop.resize(std::min(fixed, stop.size()));
    ranges_.push_back({std::move(start), std::move(stop), fixed, i});
  }
}

TableStatus CallsignLookup::Load(const std::string& fileName, ErrorCatalogue& messages,
                                 CallsignLookup& lookup) {
  DataTable table(CatalogueTable("CALLPRE"), messages);
  table.SetFileName(fileName);
  if (TableStatus opened = table.Open(); !opened) return opened;
  std::vector<PrefixRange> rows;
  for (;;) {
    TableStatus read = table.Next();
    if (read.error == TableError::kNotFound) break;
    if (!read) return read;
    const Record& row = table.Buffer();
    rows.push_back({row.Text("STARTPREFIX"), row.Text("STOPPREFIX"), row.Text("ALLOCATION"),
                    row.Integer("USERRECORD") == 1});
  }
  lookup = CallsignLookup(std::move(rows));
  return {};
}

std::optional<std::string> CallsignLookup::Country(std::string_view callSign) const {
  const std::string call = Upper(callSign.substr(0, callSign.find('/')));
  const Range* best = nullptr;
  for (const Range& range : ranges_) {
    if (call.size() < range.fixed) continue;
    const std::string_view head = std::string_view(call).substr(0, range.fixed);
    if (head < range.start || head > range.stop) continue;
    if (best == nullptr || range.fixed > best->fixed ||
        (range.fixed == best->fixed && rows_[range.row].operatorRow &&
         !rows_[best->row].operatorRow)) {
      best = &range;
    }
  }
  if (best == nullptr) return std::nullopt;
  return rows_[best->row].allocation;
}

}  // namespace sonarch
