#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// One line of a comma-separated file: text in double quotes with a quote
// inside doubled, numbers (an optional minus, digits, an optional decimal
// part) and empty cells bare; ends in CR LF.
[[nodiscard]] std::string CsvLine(const std::vector<std::string>& cells);

}  // namespace sonarch
