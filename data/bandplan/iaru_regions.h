#pragma once

#include <string_view>

namespace sonarch {

// The band plan files delivered with the program, one per IARU region.
inline constexpr std::string_view kRegionPlanFiles[] = {"IARU Region 1.rab", "IARU Region 2.rab",
                                                        "IARU Region 3.rab"};

// The IARU region (1, 2 or 3) of a country given by its two-letter ISO 3166
// code, any case; Region 1 for a code that is not known.
[[nodiscard]] int IaruRegionOf(std::string_view country);

// The delivered plan of that country's region.
[[nodiscard]] std::string_view RegionPlanFile(std::string_view country);

}  // namespace sonarch
