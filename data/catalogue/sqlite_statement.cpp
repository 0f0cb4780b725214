#include "data/catalogue/sqlite_statement.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace sonarch {
namespace {

int Folded(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// SQLite's NOCASE: ASCII letters folded, compared within the shorter
// length up to the first NUL of the first text; when they are alike that
// far, the longer text comes after.
int CompareNoCase(void* /*unused*/, int size1, const void* text1, int size2, const void* text2) {
  const auto* a = static_cast<const unsigned char*>(text1);
  const auto* b = static_cast<const unsigned char*>(text2);
  const int common = std::min(size1, size2);
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  int i = 0;
  for (; i + 8 <= common; i += 8) {
    uint64_t wordA = 0;
    uint64_t wordB = 0;
    std::memcpy(&wordA, a + i, 8);
    std::memcpy(&wordB, b + i, 8);
    if (((wordA - kOnes) & ~wordA & kHighs) != 0) break;  // a NUL: byte by byte
    if (wordA != wordB) {
      // The bytes before the first that differs are alike.
      if constexpr (std::endian::native == std::endian::little) {
        i += std::countr_zero(wordA ^ wordB) / 8;
      }
      break;
    }
  }
  int order = 0;
  for (; i < common && order == 0; ++i) {
    order = Folded(a[i]) - Folded(b[i]);
    if (a[i] == 0) break;
  }
  return order != 0 ? order : size1 - size2;
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
}

void SqliteStatement::Bind(const FieldValue& value, sqlite3_destructor_type keep) {
  if (stmt_ == nullptr) return;
  const int index = next_++;
  if (const auto* i = std::get_if<int64_t>(&value)) {
    sqlite3_bind_int64(stmt_, index, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    sqlite3_bind_double(stmt_, index, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), keep);
  } else {
    // An empty vector may have no data pointer, which SQLite would bind as
    // NULL; the field holds an empty BLOB instead.
    const auto& bytes = std::get<std::vector<uint8_t>>(value);
    if (bytes.empty()) {
      sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
      sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), keep);
    }
  }
}

FieldValue SqliteStatement::Read(int column, FieldType type) const {
  FieldValue value = EmptyValue(type);
  ReadInto(column, type, value);
  return value;
}

void SqliteStatement::ReadInto(int column, FieldType type, FieldValue& value) const {
  if (IsReal(type)) {
    value = sqlite3_column_double(stmt_, column);
  } else if (IsText(type)) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const auto size = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
    if (!std::holds_alternative<std::string>(value)) value = std::string();
    std::get<std::string>(value).assign(text == nullptr ? "" : text, text == nullptr ? 0 : size);
  } else if (type == FieldType::kBlob) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    value = data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + size);
  } else {
    value = static_cast<int64_t>(sqlite3_column_int64(stmt_, column));
  }
}

bool ExecSql(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string QuoteName(std::string_view name) {
  // Built in place: GCC 12 takes the sum of strings for an overlapping copy.
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted.append(1, '"').append(name).append(1, '"');
  return quoted;
}

std::string ColumnList(const TableDef& def) {
  std::string list;
  for (const Column& column : def.columns) {
    if (!list.empty()) list += ", ";
    list += QuoteName(column.name);
  }
  return list;
}

void UseQuickNoCase(sqlite3* db) {
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareNoCase);
}

}  // namespace sonarch
