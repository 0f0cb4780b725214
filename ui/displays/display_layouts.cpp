#include "ui/displays/display_layouts.h"

#include <algorithm>

#include "engine/block_geometry.h"

namespace sonarch {
namespace {

// trunc(level / full * extent), with the level limited to full scale: a
// stronger bin draws no further than its extent.
int Scaled(double level, double full, int extent) {
  return static_cast<int>(std::clamp(level / full, 0.0, 1.0) * extent);
}

}  // namespace

BarLayout BarLayout::For(int clientWidth, int bottom) {
  BarLayout layout{};
  layout.span = std::max(1, clientWidth / 3);
  layout.pitch = std::max(1, clientWidth / layout.span);
  layout.barWidth = std::max(1, clientWidth / layout.span / 3 * 2);
  layout.bottom = bottom;
  layout.baseline = bottom / 2 - 1;
  layout.separatorY = layout.baseline + 5;
  return layout;
}

int BarLayout::InputTop(uint32_t level) const {
  return baseline - Scaled(level, 1024.0, baseline);
}

int BarLayout::OutputTop(float level) const {
  return bottom - Scaled(level, 921.6, bottom);
}

FrequencyLayout FrequencyLayout::For(int clientHeight, int left, int right) {
  FrequencyLayout layout{};
  layout.left = left;
  layout.right = std::max(left + 1, right);
  layout.mid = clientHeight / 2 + 3;
  layout.upperBottom = layout.mid - 5;
  layout.lowerBottom = clientHeight - 1;
  layout.span = std::max(1, layout.upperBottom);
  return layout;
}

VerticalLayout VerticalLayout::For(int clientWidth, int bottom) {
  VerticalLayout layout{};
  layout.span = std::max(1, clientWidth);
  layout.upperEnd = std::max(1, bottom / 2 - 1);
  layout.lowerTop = layout.upperEnd + 5;
  layout.bottom = std::max(layout.lowerTop + 1, bottom);
  return layout;
}

int PowerLayout::BinCount(uint32_t sampleRate) {
  if (sampleRate == 0) return kBins;
  const double binWidth = sampleRate / 2.0 / kBins;
  return std::min(kBins, static_cast<int>(4000.0 / binWidth));
}

PowerLayout PowerLayout::For(int clientHeight, uint32_t sampleRate) {
  PowerLayout layout{};
  layout.count = BinCount(sampleRate);
  layout.height = std::max(1, clientHeight / 2 - 6);
  layout.bottom = clientHeight;
  layout.separatorY = layout.height + 12;
  return layout;
}

int PowerLayout::X(int index, int clientWidth) const {
  return static_cast<int>(static_cast<double>(index) / count * clientWidth);
}

int PowerLayout::InputY(uint32_t level) const {
  return height - Scaled(level, 1024.0, height);
}

int PowerLayout::OutputY(float level) const {
  return bottom - 4 - Scaled(level, 921.6, height);
}

TraceLayout TraceLayout::For(int clientWidth, int clientHeight) {
  TraceLayout layout{};
  layout.step = std::max(1, kBlockSize / std::max(1, clientWidth));
  layout.height = std::max(1, clientHeight / 2 - 6);
  layout.scale = std::max(1, 24576 / layout.height);
  layout.upperCentre = layout.height / 2;
  layout.lowerCentre = clientHeight - layout.height / 2;
  layout.separatorY = layout.height + 12;
  return layout;
}

int TraceLayout::Points() const {
  return kBlockSize / step;
}

int TraceLayout::X(int n, int clientWidth) {
  return static_cast<int>(static_cast<int64_t>(clientWidth) * n / kBlockSize);
}

int TraceLayout::Y(float sample, int centre) const {
  return static_cast<int>(sample / static_cast<float>(scale) + static_cast<float>(centre));
}

int TraceLayout::Offset(float sample) const {
  return static_cast<int>(sample / static_cast<float>(scale));
}

}  // namespace sonarch
