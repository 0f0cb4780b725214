#include "data/catalogue/schedule_file.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "data/catalogue/table_catalogue.h"
#include "data/catalogue/text_encoding.h"

namespace sonarch {
namespace {

constexpr std::pair<std::string_view, std::string_view> kStoredNames[] = {
    {"FREQUENCY", "FREQ"},      {"STATIONNAME", "STATION"}, {"TXLOCATION", "LOCATION"},
    {"LONGITUDE", "LONGI"},     {"LATITUDE", "LATI"},       {"CIRAFZONE", "LC"},
    {"STATIONCALLSIGN", "STN"}, {"PROGRAMTYPE", "P"},       {"PROGRAMNAME", "PROGRAM"},
};
constexpr int kFrequencyWidth = 8;
constexpr int kFrequencyDecimals = 2;

struct DbfCloser {
  void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
using DbfHandle = std::unique_ptr<DBFInfo, DbfCloser>;

// How many whole records the file's bytes hold after its header.
int64_t RecordsInFile(const std::filesystem::path& path, int headerLength, int recordLength) {
  std::error_code error;
  const auto size = static_cast<int64_t>(std::filesystem::file_size(path, error));
  if (error || recordLength <= 0 || size <= headerLength) return 0;
  return (size - headerLength) / recordLength;
}

const TableDef& Schedule() {
  return CatalogueTable("ILGA");
}

// One column's values as a sort compares them: numbers by value, text
// without regard to case or trailing blanks. Folding once per row keeps the
// comparisons of a large sort cheap.
struct SortColumn {
  bool numeric = false;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

SortColumn SortValues(const std::vector<Record>& rows, size_t column) {
  SortColumn values;
  values.numeric = IsReal(Schedule().columns[column].type);
  if (values.numeric) {
    values.numbers.reserve(rows.size());
    for (const Record& row : rows) values.numbers.push_back(std::get<double>(row.Value(column)));
    return values;
  }
  values.texts.reserve(rows.size());
  for (const Record& row : rows) {
    std::string text = std::get<std::string>(row.Value(column));
    text.erase(text.find_last_not_of(' ') + 1);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    values.texts.push_back(std::move(text));
  }
  return values;
}

}  // namespace

std::string_view DbaseFieldName(std::string_view field) {
  for (const auto& [name, stored] : kStoredNames) {
    if (name == field) return stored;
  }
  return field;
}

Status ScheduleFile::CreateEmpty(const std::filesystem::path& path, const char* codePage) {
  const std::string extension = path.extension().string();
  if (extension.size() != 4 ||
      !std::equal(extension.begin(), extension.end(), ".dbf", [](char c, char d) {
        return std::tolower(static_cast<unsigned char>(c)) == d;
      })) {
    return Status::Error("A schedule file is named *.dbf, not " + path.filename().string());
  }
  {
    DbfHandle file(DBFCreateEx(path.c_str(), codePage));
    if (!file) return Status::Error("Cannot create " + path.string());
    for (const FieldDef& field : Schedule().fields) {
      const std::string name(DbaseFieldName(field.name));
      const bool number = field.type == FieldType::kReal;
      if (DBFAddField(file.get(), name.c_str(), number ? FTDouble : FTString,
                      number ? kFrequencyWidth : field.width,
                      number ? kFrequencyDecimals : 0) < 0) {
        return Status::Error("Cannot add field " + name + " to " + path.string());
      }
    }
  }
  // Shapelib always writes "*.dbf"; a name such as "ILGSB25.DBF" is kept.
  std::filesystem::path written = path;
  written.replace_extension(".dbf");
  std::error_code error;
  if (written != path) std::filesystem::rename(written, path, error);
  if (error) return Status::Error("Cannot create " + path.string() + ": " + error.message());
  return Status::Ok();
}

Status ScheduleFile::Open(const std::filesystem::path& path) {
  rows_.clear();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (Status created = CreateEmpty(path); !created) return created;
  }
  DbfHandle file(DBFOpen(path.c_str(), "rb"));
  if (!file) return Status::Error(path.string() + " is no dBase III file");

  const TableDef& def = Schedule();
  std::vector<int> stored;
  for (const Column& column : def.columns) {
    stored.push_back(
        DBFGetFieldIndex(file.get(), std::string(DbaseFieldName(column.name)).c_str()));
  }
  // The header's record count is only a claim: a damaged or cut file holds
  // fewer, and no more rows are made than its bytes can carry.
  const int count = std::min<int64_t>(
      DBFGetRecordCount(file.get()), RecordsInFile(path, file->nHeaderLength, file->nRecordLength));
  for (int row = 0; row < count; ++row) {
    if (DBFIsRecordDeleted(file.get(), row)) continue;
    Record record(def);
    for (size_t i = 0; i < def.columns.size(); ++i) {
      // A blank field reads as 0 or as empty text, as its type starts.
      if (stored[i] < 0) continue;
      if (IsReal(def.columns[i].type)) {
        record.SetValue(i, DBFReadDoubleAttribute(file.get(), row, stored[i]));
      } else {
        const char* text = DBFReadStringAttribute(file.get(), row, stored[i]);
        if (text == nullptr) {
          rows_.clear();
          return Status::Error(path.string() + ": record " + std::to_string(row + 1) +
                               " cannot be read");
        }
        record.SetValue(i, AsUtf8(text));
      }
    }
    rows_.push_back(std::move(record));
  }

  return Status::Ok();
}

std::vector<size_t> ScheduleFile::SortedBy(size_t column) const {
  return Sorted(std::span(&column, 1));
}

std::vector<size_t> ScheduleFile::Sorted(std::span<const size_t> columns) const {
  std::vector<SortColumn> values;
  for (const size_t column : columns) values.push_back(SortValues(rows_, column));
  std::vector<size_t> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&values](size_t a, size_t b) {
    for (const SortColumn& column : values) {
      if (column.numeric) {
        if (column.numbers[a] != column.numbers[b]) return column.numbers[a] < column.numbers[b];
      } else if (const int compared = column.texts[a].compare(column.texts[b]); compared != 0) {
        return compared < 0;
      }
    }
    return false;
  });
  return order;
}

std::vector<size_t> ScheduleFile::Order(std::string_view key) const {
  const KeyDef* found = Schedule().FindKey(key);
  if (found == nullptr) return {};
  std::vector<size_t> columns;
  for (const std::string_view component : found->components) {
    columns.push_back(static_cast<size_t>(Schedule().ColumnIndex(component)));
  }
  return Sorted(columns);
}

}  // namespace sonarch
