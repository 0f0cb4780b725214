#pragma once

#include <string>
#include <string_view>

#include "data/catalogue/data_table.h"

namespace sonarch {

// Creates `fileName` afresh and fills it from tab-separated text: a header
// line of field names, then one line per record. Rows are marked as
// delivered (USERRECORD 0) unless the text says otherwise. All or nothing.
TableStatus LoadTableText(const TableDef& def, std::string_view text, const std::string& fileName,
                          ErrorCatalogue& messages);

// A text the program reads itself (not a file it installs), carried inside
// the program; empty when there is none of that name.
[[nodiscard]] std::string_view ShippedText(std::string_view name);

}  // namespace sonarch
