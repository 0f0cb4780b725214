#include "data/catalogue/schedule_import.h"

#include <shapefil.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "data/catalogue/schedule_file.h"
#include "data/catalogue/shipped_data.h"
#include "data/catalogue/text_encoding.h"

namespace sonarch {
namespace {

enum Column : size_t { kKhz, kTime, kDays, kItu, kStation, kLanguage, kTarget, kRemarks };
constexpr size_t kLeastColumns = kStation + 1;
// FREQ holds kHz to the hundredth: a smaller frequency would be stored as 0.
constexpr double kLowestFrequency = 0.01;
constexpr double kHighestFrequency = 99999.99;

struct DbfCloser {
  void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t end = line.find(';');
    fields.push_back(Trimmed(line.substr(0, end)));
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// HHMM of a day: 0000 to 2359, and 2400 for a span that runs to midnight.
bool IsTimeOfDay(std::string_view hhmm) {
  const int hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int minutes = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
  return minutes <= 59 && (hours <= 23 || (hours == 24 && minutes == 0));
}

bool IsTimeSpan(std::string_view time) {
  if (time.size() != 9 || time[4] != '-') return false;
  for (const size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    if (time[i] < '0' || time[i] > '9') return false;
  }
  return IsTimeOfDay(time.substr(0, 4)) && IsTimeOfDay(time.substr(5, 4));
}

const std::unordered_map<std::string, std::string>& Areas() {
  static const std::unordered_map<std::string, std::string> areas = [] {
    std::unordered_map<std::string, std::string> read;
    std::string_view text = ShippedText("itu_areas.tsv");
    bool header = true;
    while (!text.empty()) {
      const size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      const size_t tab = line.find('\t');
      if (line.starts_with('#') || tab == std::string_view::npos) continue;
      if (!std::exchange(header, false)) {
        read.emplace(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
      }
    }
    return read;
  }();
  return areas;
}

class ScheduleWriter {
 public:
  explicit ScheduleWriter(DBFHandle file) : file_(file) {}

  bool Text(int row, std::string_view field, std::string_view text) {
    const int index = DBFGetFieldIndex(file_, std::string(DbaseFieldName(field)).c_str());
    if (index < 0) return false;
    int width = 0;
    (void)DBFGetFieldInfo(file_, index, nullptr, &width, nullptr);
    return DBFWriteStringAttribute(file_, row, index,
                                   FitUtf8(text, static_cast<size_t>(width)).c_str()) != 0;
  }
  bool Number(int row, double value) {
    return DBFWriteDoubleAttribute(file_, row, DBFGetFieldIndex(file_, "FREQ"), value) != 0;
  }

 private:
  DBFHandle file_;
};

}  // namespace

std::string ImportReport::Summary(const std::string& target, size_t shownSkips) const {
  std::string text = std::to_string(written) + " entries written to " + target + ".";
  if (skipped.empty()) return text;
  text += "\n" + std::to_string(skipped.size()) + " lines left out:";
  for (size_t i = 0; i < skipped.size() && i < shownSkips; ++i) text += "\n" + skipped[i];
  if (skipped.size() > shownSkips) text += "\n...";
  return text;
}

std::filesystem::path ScheduleNameFor(const std::filesystem::path& source) {
  return "ilgs" + source.stem().string() + ".dbf";
}

Status ImportScheduleText(const std::filesystem::path& source, const std::filesystem::path& target,
                          ImportReport& report) {
  report = {};
  std::ifstream in(source, std::ios::binary);
  if (!in) return Status::Error("Cannot read " + source.string());
  if (Status created = ScheduleFile::CreateEmpty(target, "UTF-8"); !created) return created;
  std::unique_ptr<DBFInfo, DbfCloser> file(DBFOpen(target.c_str(), "rb+"));
  if (!file) return Status::Error("Cannot write " + target.string());
  ScheduleWriter writer(file.get());

  std::string raw;
  for (size_t number = 1; std::getline(in, raw); ++number) {
    // Older lists are in Latin-1; the schedule file keeps UTF-8.
    const std::string line = AsUtf8(raw);
    const std::vector<std::string_view> fields = Split(line);
    const auto skip = [&](const std::string& why) {
      report.skipped.push_back("line " + std::to_string(number) + ": " + why);
    };
    if (Trimmed(line).empty()) continue;
    if (number == 1 && fields[kKhz].starts_with("kHz")) continue;  // the header
    if (fields.size() < kLeastColumns) {
      skip("fewer than the five columns kHz, Time, Days, ITU and Station");
      continue;
    }
    const std::optional<double> khz = FiniteNumber(fields[kKhz]);
    if (!khz || *khz < kLowestFrequency || *khz > kHighestFrequency) {
      skip("no frequency in kHz");
      continue;
    }
    if (!IsTimeSpan(fields[kTime])) {
      skip("the time is not a span like 0600-0700");
      continue;
    }
    const auto field = [&](size_t column) {
      return column < fields.size() ? fields[column] : std::string_view();
    };
    // The site stands first in the remarks, written "/ROU-Tig" or "Tig".
    std::string_view remarks = field(kRemarks);
    const size_t blank = remarks.find(' ');
    std::string_view site = remarks.substr(0, blank);
    if (site.starts_with('/')) site.remove_prefix(1);
    remarks = blank == std::string_view::npos ? std::string_view() : Trimmed(remarks.substr(blank));

    const auto row = static_cast<int>(report.written);
    const auto area = Areas().find(std::string(field(kItu)));
    const bool written =
        writer.Number(row, *khz) && writer.Text(row, "UTC", field(kTime)) &&
        writer.Text(row, "DAYS", field(kDays)) && writer.Text(row, "ADM", field(kItu)) &&
        writer.Text(row, "COUNTRY", area != Areas().end() ? area->second : std::string()) &&
        writer.Text(row, "STATIONNAME", field(kStation)) &&
        writer.Text(row, "LANGUAGE", field(kLanguage)) &&
        writer.Text(row, "TARGET", field(kTarget)) && writer.Text(row, "TXLOCATION", site) &&
        writer.Text(row, "REMARKS", remarks);
    if (!written) return Status::Error("Cannot write " + target.string());
    ++report.written;
  }
  if (in.bad()) return Status::Error("Cannot read " + source.string());
  return Status::Ok();
}

}  // namespace sonarch
