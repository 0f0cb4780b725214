#pragma once

#include <span>
#include <string>
#include <string_view>

#include "data/catalogue/table_definition.h"

namespace sonarch {

enum class UpgradeOption : uint8_t {
  kPlain,    // an earlier layout is converted in place
  kImport,   // a newly delivered copy beside the file takes the operator's rows along
  kIgnored,  // temporary tables: never converted, never logged
};

// What the upgrade knows of one table: its file identifier, option and the
// layout versions its files may hold, oldest first.
struct TableLayouts {
  std::string_view prefix;
  uint32_t fileId;
  UpgradeOption option;
  std::span<const int> versions;
};

// The layouts of the table with this prefix.
const TableLayouts& LayoutsOf(std::string_view prefix);

// The record description of `prefix` as layout `version` stored it. Layouts
// that equal the current one give the catalogue's own description. Asking
// for a negative version is a programming error (std::invalid_argument
// "Illegal file version -1").
const TableDef& LayoutDef(std::string_view prefix, int version);

// The name of the delivered copy that waits beside `file` to be merged:
// the file's path without its extension, then ".new".
std::string ImportName(std::string_view file);

}  // namespace sonarch
