#include <gtest/gtest.h>

#include <set>

#include "data/bandplan/band_graph.h"
#include "data/bandplan/band_plan_file.h"
#include "data/bandplan/band_report_layout.h"
#include "data/bandplan/iaru_regions.h"
#include "data/catalogue/table_catalogue.h"
#include "data/upgrade/shipped_container.h"
#include "data_test_support.h"

namespace sonarch {
namespace {

TEST(BandPlanNamesTest, ExtensionAndTableNames) {
  for (const auto& [given, used] :
       std::vector<std::pair<std::string, std::string>>{{"/d/My Plan", "/d/My Plan.rab"},
                                                        {"/d/plan.rab", "/d/plan.rab"},
                                                        {"/d/plan.RAB", "/d/plan.RAB"},
                                                        {"/d/plan.rab.txt", "/d/plan.rab.txt.rab"},
                                                        {"/d/rab", "/d/rab.rab"}}) {
    EXPECT_EQ(WithBandPlanExtension(given), used) << given;
  }
  const BandPlanNames names = NamesOf("/d/plan.rab");
  EXPECT_EQ(names.plan, "/d/plan.rab");
  EXPECT_EQ(names.bands, "/d/plan.rab\\!Bands");
  EXPECT_EQ(names.opModes, "/d/plan.rab\\!OpModes");
}

TEST(BandPlanFilterTest, AllLetsEveryBandOrModeThroughWithoutRegardToCase) {
  const BandPlanFilter all;
  EXPECT_TRUE(all.Passes("20 m", "CW"));
  EXPECT_TRUE((BandPlanFilter{"all", "All"}.Passes("40 m", "SSB")));
  EXPECT_TRUE((BandPlanFilter{"20 M", "ALL"}.Passes("20 m", "SSB")));
  EXPECT_FALSE((BandPlanFilter{"20 m", "ALL"}.Passes("40 m", "SSB")));
  EXPECT_FALSE((BandPlanFilter{"ALL", "cw"}.Passes("40 m", "SSB")));
}

// Two bands and three modes, in band, mode, start order. In 40 m the second
// CW segment lies above the digital one: boxes are numbered by mode first.
std::vector<BandSegment> Fixture() {
  return {{"20 m", 14.000, 14.070, "CW"},  {"20 m", 14.070, 14.100, "Digi"},
          {"20 m", 14.100, 14.350, "SSB"}, {"40 m", 7.000, 7.040, "CW"},
          {"40 m", 7.175, 7.200, "CW"},    {"40 m", 7.040, 7.060, "Digi"},
          {"40 m", 7.060, 7.200, "SSB"}};
}

struct Expected {
  const char* band;
  double start;
  int boxColor;
  double startPercent;
  double stopPercent;
};

void ExpectRows(const std::vector<GraphRow>& rows, const std::vector<Expected>& expected) {
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].segment.band, expected[i].band);
    EXPECT_DOUBLE_EQ(rows[i].segment.startFreq, expected[i].start);
    EXPECT_EQ(rows[i].boxColor, expected[i].boxColor);
    EXPECT_NEAR(rows[i].startPercent, expected[i].startPercent, 1e-9);
    EXPECT_NEAR(rows[i].stopPercent, expected[i].stopPercent, 1e-9);
  }
}

// Worked by hand: 20 m spans 14.000 to 14.350 (0.350 MHz), 40 m 7.000 to
// 7.200 (0.200 MHz).
const std::vector<Expected> kAllRows{
    {"20 m", 14.000, 1, 0.0, 20.0},        {"20 m", 14.070, 2, 20.0, 200.0 / 7},
    {"20 m", 14.100, 3, 200.0 / 7, 100.0}, {"40 m", 7.000, 1, 0.0, 20.0},
    {"40 m", 7.175, 2, 87.5, 100.0},       {"40 m", 7.040, 3, 20.0, 30.0},
    {"40 m", 7.060, 4, 30.0, 100.0}};

TEST(BandGraphTest, RowsAreScaledToTheirBandAndNumberedByModeThenStart) {
  ExpectRows(GraphRows(Fixture(), {}), kAllRows);
}

TEST(BandGraphTest, AFilteredModeStillNumbersEveryBoxOfItsBands) {
  // Every band with a digital segment is kept whole, so its boxes keep their
  // numbers; the report filters the rows again.
  ExpectRows(GraphRows(Fixture(), {"ALL", "Digi"}), kAllRows);
  ExpectRows(GraphRows(Fixture(), {"40 M", "ALL"}),
             std::vector<Expected>(kAllRows.begin() + 3, kAllRows.end()));
  EXPECT_TRUE(GraphRows(Fixture(), {"15 m", "ALL"}).empty());
}

TEST(BandGraphTest, ABandOnOneFrequencyDrawsAcrossAndColoursWrapRound) {
  ExpectRows(GraphRows({{"60 m", 5.3515, 5.3515, "CW"}, {"60 m", 5.3515, 5.3515, "USB"}}, {}),
             {{"60 m", 5.3515, 1, 0.0, 100.0}, {"60 m", 5.3515, 2, 0.0, 100.0}});

  std::vector<BandSegment> many;
  for (int i = 0; i < kMostBoxColor + 2; ++i) many.push_back({"2 m", 144.0 + i, 145.0 + i, "FM"});
  const std::vector<GraphRow> rows = GraphRows(many, {});
  EXPECT_EQ(rows[kPaletteSize].boxColor, kPaletteSize + 1);
  EXPECT_EQ(rows[kMostBoxColor - 1].boxColor, kMostBoxColor);
  EXPECT_EQ(rows[kMostBoxColor].boxColor, 1);  // still fits its byte
  const Rgb first = BoxColour(1);
  const Rgb wrapped = BoxColour(kPaletteSize + 1);
  EXPECT_EQ(std::tie(first.red, first.green, first.blue),
            std::tie(wrapped.red, wrapped.green, wrapped.blue));
  const Rgb yellow = BoxColour(14);
  EXPECT_EQ(std::tie(yellow.red, yellow.green, yellow.blue),
            std::make_tuple(uint8_t{255}, uint8_t{255}, uint8_t{0}));
}

TEST(ReportLayoutTest, TextsInsideAWideBoxBesideANarrowOne) {
  // 0..50 %: the box is 3265 wide, more than 1042 - 50 + 300.
  const ReportLine inside = LayOutReportLine(0, 50, 300);
  EXPECT_TRUE(inside.textsInside);
  EXPECT_DOUBLE_EQ(inside.boxLeft, 100);
  EXPECT_DOUBLE_EQ(inside.boxWidth, 3265);
  EXPECT_DOUBLE_EQ(inside.startText, 116);
  EXPECT_DOUBLE_EQ(inside.dash, 816);
  EXPECT_DOUBLE_EQ(inside.stopText, 1058);

  // 20..30 %: 653 wide, so the texts go right of the box.
  const ReportLine right = LayOutReportLine(20, 30, 300);
  EXPECT_FALSE(right.textsInside);
  EXPECT_DOUBLE_EQ(right.boxLeft, 1406);
  EXPECT_DOUBLE_EQ(right.boxWidth, 653);
  EXPECT_DOUBLE_EQ(right.startText, 1406 + 653 + 116);
  EXPECT_DOUBLE_EQ(right.dash, 2175 + 700);
  EXPECT_DOUBLE_EQ(right.stopText, 2175 + 942);

  // 95..100 %: no room on the right, so they go left of it.
  const ReportLine left = LayOutReportLine(95, 100, 300);
  EXPECT_FALSE(left.textsInside);
  EXPECT_DOUBLE_EQ(left.boxLeft, 6303.5);
  EXPECT_DOUBLE_EQ(left.startText, 6303.5 - 942 - 300);
  EXPECT_DOUBLE_EQ(left.stopText, 6303.5 - 300);
}

TEST(IaruRegionTest, CountriesFindTheirRegionsPlan) {
  EXPECT_EQ(IaruRegionOf("DE"), 1);
  EXPECT_EQ(IaruRegionOf("za"), 1);
  EXPECT_EQ(IaruRegionOf("US"), 2);
  EXPECT_EQ(IaruRegionOf("br"), 2);
  EXPECT_EQ(IaruRegionOf("JP"), 3);
  EXPECT_EQ(IaruRegionOf("AU"), 3);
  EXPECT_EQ(IaruRegionOf(""), 1);
  EXPECT_EQ(RegionPlanFile("CA"), "IARU Region 2.rab");
}

class BandPlanFileTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::current_path(folder_.path()); }
  void TearDown() override { std::filesystem::current_path(previous_); }

  void AddSegments(const std::string& path, const std::vector<BandSegment>& segments) {
    DataTable plan(CatalogueTable("BANDPLAN"), messages_);
    plan.SetFileName(path);
    ASSERT_TRUE(plan.Open().ok());
    for (const BandSegment& segment : segments) {
      plan.Prime();
      plan.Buffer().Set("BAND", segment.band);
      plan.Buffer().Set("STARTFREQ", segment.startFreq);
      plan.Buffer().Set("STOPFREQ", segment.stopFreq);
      plan.Buffer().Set("OPMODE", segment.opMode);
      ASSERT_TRUE(plan.Insert().ok());
    }
  }

  std::filesystem::path previous_ = std::filesystem::current_path();
  TempFolder folder_;
  RecordingSink sink_;
  ErrorCatalogue messages_{sink_};
};

TEST_F(BandPlanFileTest, OpeningCompletesTheListsFromTheSegments) {
  const std::string path = folder_.File("plan.rab");
  AddSegments(path, Fixture());
  BandPlanFile file(messages_);
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.CompleteLists().ok());
  ASSERT_TRUE(file.CompleteLists().ok());  // nothing is added twice
  EXPECT_EQ(file.Bands(), (std::vector<std::string>{"20 m", "40 m", "ALL"}));
  EXPECT_EQ(file.OpModes(), (std::vector<std::string>{"ALL", "CW", "Digi", "SSB"}));

  DataTable bands(CatalogueTable("BANDS"), messages_);
  bands.SetFileName(NamesOf(path).bands);
  ASSERT_TRUE(bands.Open().ok());
  while (bands.Next().ok()) EXPECT_EQ(bands.Buffer().Integer("USERRECORD"), 0);
  ASSERT_TRUE(file.AddBand("6 m").ok());
  ASSERT_TRUE(bands
                  .Fetch("KeyBand",
                         [&] {
                           Record band(bands.def());
                           band.Set("BAND", std::string("6 M"));
                           return band;
                         }())
                  .ok());
  EXPECT_EQ(bands.Buffer().Integer("USERRECORD"), 1);
}

TEST_F(BandPlanFileTest, UnusedEntriesGoAfterOneYesAndStayAfterANo) {
  const std::string path = folder_.File("plan.rab");
  AddSegments(path, {{"20 m", 14.0, 14.07, "CW"}});
  BandPlanFile file(messages_);
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.CompleteLists().ok());
  for (const char* band : {"6 m", "2 m"}) ASSERT_TRUE(file.AddBand(band).ok());
  for (const char* mode : {"FM", "AM"}) ASSERT_TRUE(file.AddOpMode(mode).ok());

  int asked = 0;
  ASSERT_TRUE(file.RemoveUnusedOpModes([&] {
                    ++asked;
                    return false;
                  })
                  .ok());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(file.OpModes().size(), 4u);

  asked = 0;
  ASSERT_TRUE(file.RemoveUnusedBands([&] {
                    ++asked;
                    return true;
                  })
                  .ok());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(file.Bands(), (std::vector<std::string>{"20 m", "ALL"}));
}

TEST_F(BandPlanFileTest, TheGraphFileHoldsTheRowsInDisplayOrder) {
  const std::string path = folder_.File("plan.rab");
  AddSegments(path, Fixture());
  const std::filesystem::path graph = folder_.path() / kGraphFile;
  size_t calls = 0;
  const GraphRun run = WriteBandGraph(path, graph, {}, messages_, [&](size_t done, size_t total) {
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(done, ++calls);
    return true;
  });
  ASSERT_TRUE(run.status.ok()) << run.status.message;
  EXPECT_FALSE(run.cancelled);

  std::vector<GraphRow> rows;
  ASSERT_TRUE(ReadBandGraph(graph, {"ALL", "ALL"}, messages_, rows).ok());
  std::vector<std::pair<double, int>> order;
  for (const GraphRow& row : rows) order.emplace_back(row.segment.stopFreq, row.boxColor);
  // Band, then stop, then start: 40 m's SSB (from 7.060) before its CW (from 7.175).
  EXPECT_EQ(order,
            (std::vector<std::pair<double, int>>{
                {14.07, 1}, {14.1, 2}, {14.35, 3}, {7.04, 1}, {7.06, 3}, {7.2, 4}, {7.2, 2}}));
  ASSERT_TRUE(ReadBandGraph(graph, {"ALL", "digi"}, messages_, rows).ok());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].boxColor, 3);

  // A stopped run leaves no graph file behind.
  const GraphRun stopped =
      WriteBandGraph(path, graph, {}, messages_, [](size_t done, size_t) { return done < 3; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(std::filesystem::exists(graph));
}

// The delivered plans, read as the browser reads them.
class ShippedPlansTest : public BandPlanFileTest {
 protected:
  std::vector<BandSegment> Band(const char* file, const char* band) {
    DataTable plan(CatalogueTable("BANDPLAN"), messages_);
    plan.SetFileName(file);
    EXPECT_TRUE(plan.Open().ok());
    EXPECT_TRUE(plan.SetOrder("KeyBandFreq").ok());
    std::vector<BandSegment> segments;
    while (plan.Next().ok()) {
      const Record& row = plan.Buffer();
      EXPECT_EQ(row.Integer("USERRECORD"), 0);
      EXPECT_LT(row.Real("STARTFREQ"), row.Real("STOPFREQ")) << row.Text("BAND");
      if (row.Text("BAND") == band) {
        segments.push_back(
            {row.Text("BAND"), row.Real("STARTFREQ"), row.Real("STOPFREQ"), row.Text("OPMODE")});
      }
    }
    return segments;
  }
};

TEST_F(ShippedPlansTest, EachRegionCoversTheBandsFrom160MTo70Cm) {
  ASSERT_TRUE(InstallShippedFiles(std::filesystem::current_path(), messages_));
  for (const std::string_view file : kRegionPlanFiles) {
    BandPlanFile plan(messages_);
    ASSERT_TRUE(plan.Open(std::string(file)).ok()) << file;
    ASSERT_TRUE(plan.CompleteLists().ok());
    const std::vector<std::string> bands = plan.Bands();
    EXPECT_EQ(std::set<std::string>(bands.begin(), bands.end()),
              (std::set<std::string>{"160 m", "80 m", "60 m", "40 m", "30 m", "20 m", "17 m",
                                     "15 m", "12 m", "10 m", "6 m", "2 m", "70 cm", "ALL"}))
        << file;
  }
}

TEST_F(ShippedPlansTest, Region1On20MAndRegion2On40M) {
  ASSERT_TRUE(InstallShippedFiles(std::filesystem::current_path(), messages_));
  const std::vector<BandSegment> twenty = Band("IARU Region 1.rab", "20 m");
  ASSERT_FALSE(twenty.empty());
  EXPECT_EQ(twenty.front().opMode, "CW");
  EXPECT_DOUBLE_EQ(twenty.front().startFreq, 14.000);
  EXPECT_DOUBLE_EQ(twenty.front().stopFreq, 14.070);
  EXPECT_DOUBLE_EQ(twenty.back().stopFreq, 14.350);

  const std::vector<BandSegment> forty = Band("IARU Region 2.rab", "40 m");
  ASSERT_FALSE(forty.empty());
  double top = 0;
  for (const BandSegment& segment : forty) top = std::max(top, segment.stopFreq);
  EXPECT_DOUBLE_EQ(top, 7.300);
  double regionOneTop = 0;
  for (const BandSegment& segment : Band("IARU Region 1.rab", "40 m"))
    regionOneTop = std::max(regionOneTop, segment.stopFreq);
  EXPECT_DOUBLE_EQ(regionOneTop, 7.200);
}

}  // namespace
}  // namespace sonarch
