#include "data/upgrade/shipped_install.h"

#include <cctype>
#include <string_view>

#include "data/catalogue/data_table.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/safe_file.h"

namespace sonarch {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kContainerError = 1055;
constexpr uint16_t kExtractError = 1056;
constexpr uint16_t kNotCreated = 1057;

// Table files carry extensions beginning ".ra" (".ram", ".rai", ".rab").
bool IsTableFile(const fs::path& file) {
  std::string extension = file.extension().string().substr(0, 3);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".RA";
}

std::string_view Bytes(const std::vector<uint8_t>& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The container names files of the data folder. A name that is a path, from
// a damaged or crafted container, would write outside it.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

Status WriteContainer(const fs::path& path, const std::vector<ContainerEntry>& entries,
                      ErrorCatalogue& messages) {
  DataTable comp(CatalogueTable("COMP"), messages);
  comp.SetFileName(path.string());
  if (TableStatus created = comp.Create(); !created) return Status::Error(created.message);
  if (TableStatus begun = comp.Begin(); !begun) return Status::Error(begun.message);
  for (const ContainerEntry& entry : entries) {
    comp.Prime();
    Record& row = comp.Buffer();
    row.Set("FILENAME", entry.fileName);
    row.Set("REPLACEALWAYS", int64_t{entry.replaceAlways});
    row.Set("EXTRACTONCE", int64_t{entry.extractOnce});
    row.Set("COMPDATA", entry.data);
    if (TableStatus inserted = comp.Insert(); !inserted) {
      comp.Rollback();
      return Status::Error(entry.fileName + ": " + inserted.message);
    }
  }
  TableStatus committed = comp.Commit();
  return committed ? Status::Ok() : Status::Error(committed.message);
}

bool InstallShippedData(const fs::path& folder, std::span<const uint8_t> container, bool create,
                        ErrorCatalogue& messages) {
  const fs::path containerFile = folder / kContainerFile;
  std::error_code error;
  bool written = true;
  if (create || !fs::exists(containerFile, error)) {
    written = WriteFileSafely(containerFile,
                              {reinterpret_cast<const char*>(container.data()), container.size()})
                  .ok();
  }
  DataTable comp(CatalogueTable("COMP"), messages);
  comp.SetFileName(containerFile.string());
  if (!written || !comp.Open()) {
    (void)messages.Show(kContainerError);
    return false;
  }
  const int64_t rows = comp.Count().value_or(-1);
  int64_t handled = 0;
  comp.ClearOrder();
  while (comp.Next()) {
    Record& row = comp.Buffer();
    const std::string name = row.Text("FILENAME");
    if (!IsPlainFileName(name)) {
      (void)messages.Show(kExtractError, name);
      break;
    }
    const fs::path target = folder / name;
    if (create) fs::remove(target, error);
    const bool extractOnce = row.Integer("EXTRACTONCE") == 1;
    const bool exists = fs::exists(target, error);
    if (row.Integer("REPLACEALWAYS") != 1 && exists && !extractOnce) {
      ++handled;
      continue;
    }
    fs::path destination = target;
    if (exists && IsTableFile(target)) destination.replace_extension(".new");
    if (!WriteFileSafely(destination, Bytes(row.Blob("COMPDATA")))) {
      fs::remove(destination, error);
      (void)messages.Show(kExtractError, destination.string());
      break;
    }
    if (extractOnce) {
      row.Set("EXTRACTONCE", int64_t{0});
      if (!comp.Update()) break;
    }
    ++handled;
  }
  if (handled != rows) {
    (void)messages.Show(kNotCreated);
    return false;
  }
  return true;
}

}  // namespace sonarch
