#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/dsp/adaptive_filters.h"
#include "engine/dsp/cw_pre_filter.h"

namespace sonarch::test_support {

using BlockData = std::array<float, kBlockSize>;

inline float Peak(const BlockData& block) {
  float peak = 0.0f;
  for (const float x : block) peak = std::max(peak, std::abs(x));
  return peak;
}

// The homes of the adaptive family's members as the chains hold them: the
// receive stages share AdaptiveFilters, the CW pre-filter keeps its own state.
struct AdaptiveHomes {
  AdaptiveFilters filters;
  CwPreFilter cwPreFilter;

  void Reset() {
    filters.Reset();
    cwPreFilter.Reset();
  }
};

template <class Home>
using MemberBlock = void (Home::*)(std::span<float, kBlockSize>, ReceiveParameters&);

inline AdaptiveFilters& HomeOf(MemberBlock<AdaptiveFilters>, AdaptiveHomes& homes) {
  return homes.filters;
}
inline CwPreFilter& HomeOf(MemberBlock<CwPreFilter>, AdaptiveHomes& homes) {
  return homes.cwPreFilter;
}

// One member on one block, in its home: what a table of members lists.
using MemberRun = void (*)(AdaptiveHomes&, std::span<float, kBlockSize>, ReceiveParameters&);

template <auto kBlock>
void RunMember(AdaptiveHomes& homes, std::span<float, kBlockSize> block,
               ReceiveParameters& params) {
  (HomeOf(kBlock, homes).*kBlock)(block, params);
}

}  // namespace sonarch::test_support
