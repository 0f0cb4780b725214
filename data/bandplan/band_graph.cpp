#include "data/bandplan/band_graph.h"

#include <algorithm>
#include <limits>

#include "data/catalogue/table_catalogue.h"
#include "data/startup/command_line.h"

namespace sonarch {
namespace {

constexpr std::array<Rgb, kPaletteSize> kPalette{{{0, 0, 128},
                                                  {128, 0, 128},
                                                  {0, 128, 128},
                                                  {128, 128, 128},
                                                  {0, 0, 0},
                                                  {0, 0, 255},
                                                  {128, 0, 0},
                                                  {0, 128, 0},
                                                  {128, 128, 0},
                                                  {255, 0, 255},
                                                  {0, 255, 255},
                                                  {255, 0, 0},
                                                  {0, 255, 0},
                                                  {255, 255, 0}}};

// Scales the segments [first, last) of one band and appends their rows.
void AddBand(std::vector<BandSegment>::const_iterator first,
             std::vector<BandSegment>::const_iterator last, std::vector<GraphRow>& rows) {
  double lowest = std::numeric_limits<double>::max();
  double highest = 0.0;
  for (auto segment = first; segment != last; ++segment) {
    lowest = std::min(lowest, segment->startFreq);
    highest = std::max(highest, segment->stopFreq);
  }
  const double span = highest - lowest;
  int counter = 0;
  for (auto segment = first; segment != last; ++segment) {
    counter = counter % kMostBoxColor + 1;
    GraphRow row{*segment, counter, 0.0, 100.0};
    if (span > 0) {
      row.startPercent = (segment->startFreq - lowest) / span * 100.0;
      row.stopPercent = (span - (highest - segment->stopFreq)) / span * 100.0;
    }
    rows.push_back(std::move(row));
  }
}

}  // namespace

std::vector<GraphRow> GraphRows(const std::vector<BandSegment>& ordered,
                                const BandPlanFilter& filter) {
  std::vector<GraphRow> rows;
  const std::string* previousBand = nullptr;
  for (auto kept = ordered.begin(); kept != ordered.end(); ++kept) {
    if (!filter.Passes(kept->band, kept->opMode)) continue;
    if (previousBand != nullptr && EqualsNoCase(*previousBand, kept->band)) continue;
    previousBand = &kept->band;
    const auto sameBand = [&kept](const BandSegment& s) {
      return EqualsNoCase(s.band, kept->band);
    };
    const auto first = std::find_if(ordered.begin(), kept + 1, sameBand);
    const auto last = std::find_if_not(kept, ordered.end(), sameBand);
    AddBand(first, last, rows);
  }
  return rows;
}

Rgb BoxColour(int boxColor) {
  const int entry = ((std::max(boxColor, 1) - 1) % kPaletteSize);
  return kPalette[static_cast<size_t>(entry)];
}

GraphRun WriteBandGraph(const std::string& planPath, const std::filesystem::path& graphFile,
                        const BandPlanFilter& filter, ErrorCatalogue& messages,
                        const std::function<bool(size_t, size_t)>& progress) {
  if (TableStatus removed = DataTable::RemoveFile(graphFile.string()); !removed) return {removed};
  DataTable plan(CatalogueTable("BANDPLAN"), messages);
  plan.SetFileName(NamesOf(planPath).plan);
  if (TableStatus opened = plan.Open(); !opened) return {opened};
  if (TableStatus ordered = plan.SetOrder("KeyBandOpMode"); !ordered) return {ordered};
  const size_t total = static_cast<size_t>(plan.Count().value_or(0));
  std::vector<BandSegment> segments;
  TableStatus read;
  while ((read = plan.Next())) {
    const Record& row = plan.Buffer();
    segments.push_back(
        {row.Text("BAND"), row.Real("STARTFREQ"), row.Real("STOPFREQ"), row.Text("OPMODE")});
    if (!progress(segments.size(), total)) return {{}, true};
  }
  if (read.error != TableError::kNotFound) return {read};
  plan.Close();

  DataTable graph(CatalogueTable("BANDGRAPH"), messages);
  graph.SetFileName(graphFile.string());
  if (TableStatus created = graph.Create(); !created) return {created};
  if (TableStatus begun = graph.Begin(); !begun) return {begun};
  for (const GraphRow& row : GraphRows(segments, filter)) {
    graph.Prime();
    Record& buffer = graph.Buffer();
    buffer.Set("BAND", row.segment.band);
    buffer.Set("STARTFREQ", row.segment.startFreq);
    buffer.Set("STOPFREQ", row.segment.stopFreq);
    buffer.Set("OPMODE", row.segment.opMode);
    buffer.Set("BOXCOLOR", int64_t{row.boxColor});
    buffer.Set("STARTPERCENT", row.startPercent);
    buffer.Set("STOPPERCENT", row.stopPercent);
    if (TableStatus inserted = graph.Insert(); !inserted) {
      graph.Rollback();
      return {inserted};
    }
  }
  return {graph.Commit()};
}

TableStatus ReadBandGraph(const std::filesystem::path& graphFile, const BandPlanFilter& filter,
                          ErrorCatalogue& messages, std::vector<GraphRow>& rows) {
  rows.clear();
  DataTable graph(CatalogueTable("BANDGRAPH"), messages);
  graph.SetFileName(graphFile.string());
  if (TableStatus opened = graph.Open(); !opened) return opened;
  if (TableStatus ordered = graph.SetOrder("KeyDisplay"); !ordered) return ordered;
  TableStatus read;
  while ((read = graph.Next())) {
    const Record& row = graph.Buffer();
    if (!filter.Passes(row.Text("BAND"), row.Text("OPMODE"))) continue;
    rows.push_back(
        {{row.Text("BAND"), row.Real("STARTFREQ"), row.Real("STOPFREQ"), row.Text("OPMODE")},
         static_cast<int>(row.Integer("BOXCOLOR")),
         row.Real("STARTPERCENT"),
         row.Real("STOPPERCENT")});
  }
  return read.error == TableError::kNotFound ? TableStatus{} : read;
}

}  // namespace sonarch
