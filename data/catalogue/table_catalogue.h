#pragma once

#include <span>
#include <string_view>

#include "data/catalogue/table_definition.h"

namespace sonarch {

// Every table of the program, in catalogue order: the order in which the
// table components are set up at start and closed at the end.
std::span<const TableDef> Catalogue();

// The table with this prefix ("PRE", "BANDPLAN"); std::out_of_range when
// there is none, which only a programming error can cause.
const TableDef& CatalogueTable(std::string_view prefix);

}  // namespace sonarch
