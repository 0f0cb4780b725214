#include "data/catalogue/saved_queries.h"

#include "data/catalogue/table_catalogue.h"
#include "data/catalogue/text_encoding.h"

namespace sonarch {

namespace {

constexpr std::string_view kByName = "ByQueryName";

}  // namespace

SavedQueries::SavedQueries(ErrorCatalogue& messages) : table_(CatalogueTable("QUERY"), messages) {}

TableStatus SavedQueries::Open(const std::string& fileName) {
  table_.SetFileName(fileName);
  if (TableStatus opened = table_.Open(); !opened) return opened;
  return Read();
}

std::optional<size_t> SavedQueries::Find(std::string_view name) const {
  const std::string stored = FitUtf8(name, kNameLimit);
  for (size_t i = 0; i < saved_.size(); ++i) {
    if (SameIgnoringCase(saved_[i].name, stored)) return i;
  }
  return std::nullopt;
}

TableStatus SavedQueries::Save(std::string_view name, std::string_view text) {
  TableStatus saved;
  if (const std::optional<size_t> same = Find(name)) {
    saved = FetchListed(*same);
    if (saved) {
      table_.Buffer().Set("QUERYRAWDATA", std::string(text));
      saved = table_.Update();
    }
  } else {
    table_.Prime();
    table_.Buffer().Set("QUERYNAME", FitUtf8(name, kNameLimit));
    table_.Buffer().Set("QUERYRAWDATA", std::string(text));
    saved = table_.Insert();
  }
  if (!saved) return saved;
  return Read();
}

TableStatus SavedQueries::Remove(size_t index) {
  TableStatus removed = FetchListed(index);
  if (removed) removed = table_.Delete();
  if (!removed) return removed;
  return Read();
}

TableStatus SavedQueries::Read() {
  saved_.clear();
  if (TableStatus ordered = table_.SetOrder(kByName); !ordered) return ordered;
  while (table_.Next().ok()) {
    saved_.push_back({table_.Buffer().Text("QUERYNAME"), table_.Buffer().Text("QUERYRAWDATA")});
  }
  return {};
}

TableStatus SavedQueries::FetchListed(size_t index) {
  if (index >= saved_.size()) return {TableError::kNotFound, "no such saved query"};
  // The key holds the text too: two names in different case stay apart.
  Record listed(table_.def());
  listed.Set("QUERYNAME", saved_[index].name);
  listed.Set("QUERYRAWDATA", saved_[index].text);
  return table_.Fetch(kByName, listed);
}

}  // namespace sonarch
