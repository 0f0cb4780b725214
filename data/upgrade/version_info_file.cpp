#include "data/upgrade/version_info_file.h"

#include <sqlite3.h>

#include <memory>

#include "data/catalogue/data_table.h"
#include "data/catalogue/sqlite_statement.h"

namespace sonarch {
namespace {

constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS VersionInfoFile (FILEID INTEGER NOT NULL, FILENAME TEXT NOT "
    "NULL, FILEVERSION INTEGER NOT NULL, DICTIONARYVERSION TEXT NOT NULL, PRODUCTVERSION TEXT "
    "NOT NULL); CREATE UNIQUE INDEX IF NOT EXISTS FileIdFileNameFileVersionKey ON "
    "VersionInfoFile (FILEID, FILENAME COLLATE NOCASE, FILEVERSION)";

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

Database OpenOnce(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db.get(), 5000);
  if (!ExecSql(db.get(), std::string(kSchema))) return nullptr;
  return db;
}

// A missing or damaged file is deleted and created empty: it only repeats
// what the table files themselves say.
Database Open(const std::filesystem::path& path) {
  if (Database db = OpenOnce(path)) return db;
  (void)DataTable::RemoveFile(path.string());
  return OpenOnce(path);
}

}  // namespace

VersionInfo VersionInfoFile::Read(uint32_t fileId, std::string_view fileName) const {
  VersionInfo info;
  const Database db = Open(path_);
  if (!db) return info;
  SqliteStatement read(db.get(),
                       "SELECT FILEVERSION, DICTIONARYVERSION, PRODUCTVERSION FROM "
                       "VersionInfoFile WHERE FILEID = ? AND FILENAME = ? COLLATE NOCASE "
                       "ORDER BY FILEVERSION DESC LIMIT 1");
  read.Bind(int64_t{fileId});
  read.Bind(std::string(fileName));
  if (read.Step() != SQLITE_ROW) return info;
  info.layout = static_cast<int>(read.Integer(0));
  info.dictionary = std::get<std::string>(read.Read(1, FieldType::kCString));
  info.product = std::get<std::string>(read.Read(2, FieldType::kCString));
  return info;
}

Status VersionInfoFile::Write(uint32_t fileId, std::string_view fileName, int layout) const {
  const Database db = Open(path_);
  if (!db) return Status::Error("Cannot open " + path_.string());
  if (!ExecSql(db.get(), "BEGIN IMMEDIATE")) return Status::Error(sqlite3_errmsg(db.get()));
  SqliteStatement write(db.get(),
                        "INSERT INTO VersionInfoFile VALUES (?, ?, ?, ?, ?) ON CONFLICT DO "
                        "UPDATE SET DICTIONARYVERSION = excluded.DICTIONARYVERSION, "
                        "PRODUCTVERSION = excluded.PRODUCTVERSION");
  write.Bind(int64_t{fileId});
  write.Bind(std::string(fileName));
  write.Bind(int64_t{layout});
  write.Bind(std::string(kDictionaryVersion));
  write.Bind(productVersion_);
  if (write.Step() != SQLITE_DONE || !ExecSql(db.get(), "COMMIT")) {
    const std::string error = sqlite3_errmsg(db.get());
    (void)ExecSql(db.get(), "ROLLBACK");
    return Status::Error(error);
  }
  return Status::Ok();
}

}  // namespace sonarch
