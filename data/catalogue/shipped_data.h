#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "data/catalogue/data_table.h"

namespace sonarch {

// The text of a delivered data file carried in the program ("morse_code.tsv",
// "presets.tsv"); empty when there is none of that name.
std::string_view ShippedText(std::string_view name);

// Creates `fileName` afresh and fills it from tab-separated text: a header
// line of field names, then one line per record. Rows are marked as
// delivered (USERRECORD 0) unless the text says otherwise. All or nothing.
TableStatus LoadTableText(const TableDef& def, std::string_view text, const std::string& fileName,
                          ErrorCatalogue& messages);

// Writes the delivered table with this prefix to `file` when that is
// missing.
TableStatus InstallShippedTable(std::string_view prefix, const std::filesystem::path& file,
                                ErrorCatalogue& messages);

// Writes each delivered table file (the Morse code table, the presets, the
// reference lists and the band plans of the three IARU regions) and each delivered text that is
// missing from the current folder. Files that exist are left alone: they may hold the operator's
// own rows.
TableStatus InstallMissingShippedTables(ErrorCatalogue& messages);

}  // namespace sonarch
