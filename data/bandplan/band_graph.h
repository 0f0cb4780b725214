#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/bandplan/band_plan_file.h"

namespace sonarch {

inline constexpr std::string_view kGraphFile = "Graph.tmp";

struct BandSegment {
  std::string band;
  double startFreq = 0;
  double stopFreq = 0;
  std::string opMode;
};

// A row of the printed band plan: a segment with its colour number and the
// place of its box across the band, in percent of the band's width.
struct GraphRow {
  BandSegment segment;
  int boxColor = 0;
  double startPercent = 0;
  double stopPercent = 0;
};

// The graph rows of the segments that pass `filter`. `ordered` holds every
// segment in band, mode, start, stop order (the plan's `KeyBandOpMode`).
// Each band a kept segment belongs to is scaled from its lowest start to its
// highest stop over all its segments, whatever their mode, and its boxes
// are numbered in that order from 1. A band whose segments all sit on one
// frequency draws each box across the whole band.
[[nodiscard]] std::vector<GraphRow> GraphRows(const std::vector<BandSegment>& ordered,
                                              const BandPlanFilter& filter);

// Colour numbers past the palette wrap round to its start; the stored number
// wraps at a multiple of the palette, so it still fits its byte.
inline constexpr int kPaletteSize = 14;
inline constexpr int kMostBoxColor = 18 * kPaletteSize;

struct Rgb {
  uint8_t red, green, blue;
};
[[nodiscard]] Rgb BoxColour(int boxColor);

// Writes "Graph.tmp" afresh for the band plan in `planPath` and `filter`.
// `progress` hears of every segment read (done, total) and returns false to
// stop; a stopped run leaves no graph file and reports `cancelled`.
struct GraphRun {
  TableStatus status;
  bool cancelled = false;
};
[[nodiscard]] GraphRun WriteBandGraph(const std::string& planPath,
                                      const std::filesystem::path& graphFile,
                                      const BandPlanFilter& filter, ErrorCatalogue& messages,
                                      const std::function<bool(size_t, size_t)>& progress);

// The graph rows of "Graph.tmp" in band, stop, start, mode order (its
// `KeyDisplay`), those of `filter` only.
[[nodiscard]] TableStatus ReadBandGraph(const std::filesystem::path& graphFile,
                                        const BandPlanFilter& filter, ErrorCatalogue& messages,
                                        std::vector<GraphRow>& rows);

}  // namespace sonarch
