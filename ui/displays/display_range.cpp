#include "ui/displays/display_range.h"

#include <algorithm>

namespace sonarch {

uint16_t DisplayRange::Limit(uint16_t start, int span) {
  const int highest = std::max(0, kBins - span);
  const int limited = std::min<int>(start, highest);
  return static_cast<uint16_t>(std::max(limited, 1));
}

}  // namespace sonarch
