#include "data/catalogue/record.h"

#include <stdexcept>

namespace sonarch {

FieldValue EmptyValue(FieldType type) {
  if (IsReal(type)) return 0.0;
  if (IsText(type)) return std::string();
  if (type == FieldType::kBlob) return std::vector<uint8_t>();
  return int64_t{0};
}

Record::Record(const TableDef& def) : def_(&def) {
  Clear();
}

void Record::Clear() {
  values_.clear();
  values_.reserve(def_->columns.size());
  for (const Column& column : def_->columns) values_.push_back(EmptyValue(column.type));
  id_ = 0;
}

size_t Record::Index(std::string_view field) const {
  const int index = def_->ColumnIndex(field);
  if (index < 0) {
    throw std::out_of_range("Table " + std::string(def_->prefix) + " has no field " +
                            std::string(field));
  }
  return static_cast<size_t>(index);
}

int64_t Record::Integer(std::string_view field) const {
  return std::get<int64_t>(values_[Index(field)]);
}

double Record::Real(std::string_view field) const {
  return std::get<double>(values_[Index(field)]);
}

std::string_view Record::TextView(std::string_view field) const {
  const size_t index = Index(field);
  std::string_view text = std::get<std::string>(values_[index]);
  if (def_->columns[index].type == FieldType::kString) {
    text = text.substr(0, text.find_last_not_of(' ') + 1);
  }
  return text;
}

const std::vector<uint8_t>& Record::Blob(std::string_view field) const {
  return std::get<std::vector<uint8_t>>(values_[Index(field)]);
}

void Record::Set(std::string_view field, FieldValue value) {
  SetValue(Index(field), std::move(value));
}

void Record::SetValue(size_t column, FieldValue value) {
  const FieldType type = def_->columns.at(column).type;
  if (IsReal(type) && std::holds_alternative<int64_t>(value)) {
    value = static_cast<double>(std::get<int64_t>(value));
  }
  if (value.index() != EmptyValue(type).index()) {
    throw std::invalid_argument("Wrong value type for " + def_->columns[column].name);
  }
  values_[column] = std::move(value);
}

}  // namespace sonarch
