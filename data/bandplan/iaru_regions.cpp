#include "data/bandplan/iaru_regions.h"

#include <algorithm>
#include <array>
#include <string>

namespace sonarch {
namespace {

// The Americas, the Caribbean and Greenland.
constexpr std::array<std::string_view, 58> kRegion2{
    "AG", "AI", "AR", "AW", "BB", "BL", "BM", "BO", "BQ", "BR", "BS", "BZ", "CA", "CL", "CO",
    "CR", "CU", "CW", "DM", "DO", "EC", "FK", "GD", "GF", "GL", "GP", "GT", "GY", "HN", "HT",
    "JM", "KN", "KY", "LC", "MF", "MQ", "MS", "MX", "NI", "PA", "PE", "PM", "PR", "PY", "SR",
    "SV", "SX", "TC", "TT", "US", "UY", "VC", "VE", "VG", "VI", "UM", "GS", "AQ"};

// South and East Asia, Australia and the Pacific.
constexpr std::array<std::string_view, 52> kRegion3{
    "AF", "AS", "AU", "BD", "BN", "BT", "CC", "CK", "CN", "CX", "FJ", "FM", "GU",
    "HK", "ID", "IN", "IO", "JP", "KH", "KI", "KP", "KR", "LA", "LK", "MH", "MM",
    "MO", "MP", "MV", "MY", "NC", "NF", "NP", "NR", "NU", "NZ", "PF", "PG", "PH",
    "PK", "PN", "PW", "SB", "SG", "TH", "TK", "TL", "TO", "TV", "TW", "VN", "VU"};

template <size_t N>
bool In(const std::array<std::string_view, N>& list, const std::string& code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

int IaruRegionOf(std::string_view country) {
  std::string code(country);
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (In(kRegion2, code)) return 2;
  if (In(kRegion3, code)) return 3;
  return 1;
}

std::string_view RegionPlanFile(std::string_view country) {
  return kRegionPlanFiles[static_cast<size_t>(IaruRegionOf(country) - 1)];
}

}  // namespace sonarch
