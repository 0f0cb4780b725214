#include "data/logbook/adif_contacts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/catalogue/text_encoding.h"
#include "data/logbook/log_dates.h"

namespace sonarch {
namespace {

struct Band {
  double lowMhz;
  double highMhz;
  std::string_view name;
};

// The band enumeration of ADIF 3.1.4, edges inclusive.
constexpr Band kBands[] = {
    {0.1357, 0.1378, "2190m"},   {0.472, 0.479, "630m"},      {0.501, 0.504, "560m"},
    {1.8, 2.0, "160m"},          {3.5, 4.0, "80m"},           {5.06, 5.45, "60m"},
    {7.0, 7.3, "40m"},           {10.1, 10.15, "30m"},        {14.0, 14.35, "20m"},
    {18.068, 18.168, "17m"},     {21.0, 21.45, "15m"},        {24.890, 24.99, "12m"},
    {28.0, 29.7, "10m"},         {40.0, 45.0, "8m"},          {50.0, 54.0, "6m"},
    {54.000001, 69.9, "5m"},     {70.0, 71.0, "4m"},          {144.0, 148.0, "2m"},
    {222.0, 225.0, "1.25m"},     {420.0, 450.0, "70cm"},      {902.0, 928.0, "33cm"},
    {1240.0, 1300.0, "23cm"},    {2300.0, 2450.0, "13cm"},    {3300.0, 3500.0, "9cm"},
    {5650.0, 5925.0, "6cm"},     {10000.0, 10500.0, "3cm"},   {24000.0, 24250.0, "1.25cm"},
    {47000.0, 47200.0, "6mm"},   {75500.0, 81000.0, "4mm"},   {119980.0, 123000.0, "2.5mm"},
    {134000.0, 149000.0, "2mm"}, {241000.0, 250000.0, "1mm"}, {300000.0, 7500000.0, "submm"},
};

// Log book field, ADIF field: the texts that pass unchanged.
struct TextField {
  std::string_view log;
  std::string_view adif;
};
constexpr TextField kTextFields[] = {
    {"CALLSIGN", "CALL"},   {"NAME", "NAME"}, {"CITY", "QTH"},         {"STATEPROVINCE", "STATE"},
    {"COUNTRY", "COUNTRY"}, {"MODE", "MODE"}, {"RSTSENT", "RST_SENT"}, {"RSTRECEIVED", "RST_RCVD"},
};

// The address lines in the order ADDRESS holds them.
constexpr std::string_view kAddressLines[] = {"STREET", "STREET2", "ZIPCODE"};

std::string Number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string number(text);
  if (number.find('.') != std::string::npos) {
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
  }
  return number;
}

// ADIF's location: "N051 30.123", hemisphere, three-digit degrees, minutes.
std::string Location(double degrees, bool latitude) {
  const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  long thousandths = std::lround(std::fabs(degrees) * 60000.0);  // of a minute
  char text[24];
  std::snprintf(text, sizeof text, "%c%03ld %02ld.%03ld", hemisphere, thousandths / 60000,
                thousandths % 60000 / 1000, thousandths % 1000);
  return text;
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseLocation(std::string_view text, bool latitude) {
  if (text.size() != 11 || text[4] != ' ') return std::nullopt;
  const char hemisphere = static_cast<char>(text[0] & ~0x20);
  const bool negative = hemisphere == (latitude ? 'S' : 'W');
  if (!negative && hemisphere != (latitude ? 'N' : 'E')) return std::nullopt;
  const std::optional<int> degrees = Digits(text.substr(1, 3));
  const std::optional<double> minutes = ParseNumber(text.substr(5));
  if (!degrees || !minutes || *minutes < 0 || *minutes >= 60) return std::nullopt;
  const double value = *degrees + *minutes / 60.0;
  if (value > (latitude ? 90.0 : 180.0)) return std::nullopt;
  return negative ? -value : value;
}

std::string Date(int64_t logDate) {
  const CivilDate date = CivilOf(logDate);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

std::optional<int64_t> ParseDate(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(text.substr(4, 2));
  const auto day = Digits(text.substr(6, 2));
  if (!year || !month || !day) return std::nullopt;
  return LogDate({*year, *month, *day});
}

std::string Time(int64_t logTime) {
  const int seconds = SecondsOf(logTime);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::optional<int64_t> ParseTime(std::string_view text) {
  if (text.size() != 4 && text.size() != 6) return std::nullopt;
  const auto hours = Digits(text.substr(0, 2));
  const auto minutes = Digits(text.substr(2, 2));
  const auto seconds = text.size() == 6 ? Digits(text.substr(4, 2)) : std::optional<int>(0);
  if (!hours || !minutes || !seconds) return std::nullopt;
  return LogTime(*hours, *minutes, *seconds);
}

// The allocation cut at a word to fit the country field.
std::string Fitted(const std::string& allocation, size_t width) {
  if (allocation.size() <= width) return allocation;
  const size_t space = allocation.rfind(' ', width);
  return allocation.substr(0, space == std::string::npos ? width : space);
}

size_t Width(const Record& contact, std::string_view field) {
  return contact.def().columns[static_cast<size_t>(contact.def().ColumnIndex(field))].width;
}

}  // namespace

std::string_view AdifBand(double mhz) {
  for (const Band& band : kBands) {
    if (mhz >= band.lowMhz && mhz <= band.highMhz) return band.name;
  }
  return {};
}

std::string AdifHeader(std::string_view created) {
  std::string header = "Log book exported by Veltrane Sonarch\r\n";
  AppendAdifField(header, "ADIF_VER", "3.1.4");
  AppendAdifField(header, "PROGRAMID", "Veltrane Sonarch");
  AppendAdifField(header, "CREATED_TIMESTAMP", created);
  header += "<EOH>\r\n";
  return header;
}

void AppendAdifContact(const Record& contact, std::string& out) {
  for (const TextField& field : kTextFields) {
    AppendAdifField(out, field.adif, contact.Text(field.log));
  }
  if (const double mhz = contact.Real("FREQUENCY"); mhz > 0) {
    AppendAdifField(out, "FREQ", Number(mhz, 6));
    AppendAdifField(out, "BAND", AdifBand(mhz));
  }
  if (const int64_t watts = contact.Integer("POWER"); watts > 0) {
    AppendAdifField(out, "TX_PWR", std::to_string(watts));
  }
  if (const int64_t date = contact.Integer("DATE"); date > 0) {
    AppendAdifField(out, "QSO_DATE", Date(date));
  }
  if (const int64_t on = contact.Integer("TIMEON"); on > 0) {
    AppendAdifField(out, "TIME_ON", Time(on));
  }
  if (const int64_t off = contact.Integer("TIMEOFF"); off > 0) {
    AppendAdifField(out, "TIME_OFF", Time(off));
  }
  const double latitude = contact.Real("LATITUDE");
  const double longitude = contact.Real("LONGITUDE");
  if (latitude != 0 || longitude != 0) {
    AppendAdifField(out, "LAT", Location(latitude, true));
    AppendAdifField(out, "LON", Location(longitude, false));
  }
  AppendAdifField(out, "QSL_SENT", contact.Text("QSLSENT") == "Yes" ? "Y" : "N");
  // The card asked of the other station is the one still to be received.
  AppendAdifField(out, "QSL_RCVD", contact.Text("QSLREQUESTED") == "Yes" ? "R" : "N");
  std::string address =
      contact.Text("STREET") + "\r\n" + contact.Text("STREET2") + "\r\n" + contact.Text("ZIPCODE");
  address.erase(address.find_last_not_of("\r\n") + 1);
  AppendAdifField(out, "ADDRESS", address);
  const std::string info = contact.Text("INFO");
  AppendAdifField(out, info.find_first_of("\r\n") == std::string::npos ? "COMMENT" : "NOTES", info);
  out += "<EOR>\r\n";
}

std::optional<std::string> ContactFromAdif(const AdifRecord& record, Record& contact) {
  const auto text = [&record](std::string_view name) {
    return AsUtf8(Trimmed(AdifValue(record, name)));
  };
  const auto set = [&contact](std::string_view field, std::string_view adif,
                              const std::string& value) -> std::optional<std::string> {
    if (value.size() > Width(contact, field)) {
      return std::string(adif) + " is longer than " + std::to_string(Width(contact, field)) +
             " characters";
    }
    contact.Set(field, value);
    return std::nullopt;
  };
  if (text("CALL").empty()) return "a record has no CALL";
  for (const TextField& field : kTextFields) {
    if (auto refused = set(field.log, field.adif, text(field.adif))) return refused;
  }
  const auto number = [&](std::string_view name, double most) -> std::optional<double> {
    const std::string value = text(name);
    if (value.empty()) return 0.0;
    const std::optional<double> parsed = ParseNumber(value);
    if (!parsed || *parsed < 0 || *parsed > most) return std::nullopt;
    return parsed;
  };
  const std::optional<double> mhz = number("FREQ", 1e7);
  if (!mhz) return "FREQ is not a frequency in MHz";
  contact.Set("FREQUENCY", *mhz);
  const std::optional<double> watts = number("TX_PWR", 65535);
  if (!watts) return "TX_PWR is not a power in watts";
  contact.Set("POWER", static_cast<int64_t>(std::lround(*watts)));

  struct Moment {
    std::string_view adif, field;
    std::optional<int64_t> (*parse)(std::string_view);
    const char* problem;
  };
  for (const Moment& moment :
       {Moment{"QSO_DATE", "DATE", ParseDate, "QSO_DATE is not a date"},
        Moment{"TIME_ON", "TIMEON", ParseTime, "TIME_ON is not a time"},
        Moment{"TIME_OFF", "TIMEOFF", ParseTime, "TIME_OFF is not a time"}}) {
    const std::string value = text(moment.adif);
    if (value.empty()) continue;
    const std::optional<int64_t> parsed = moment.parse(value);
    if (!parsed) return moment.problem;
    contact.Set(moment.field, *parsed);
  }
  for (const bool latitude : {true, false}) {
    const std::string value = text(latitude ? "LAT" : "LON");
    if (value.empty()) continue;
    const std::optional<double> degrees = ParseLocation(value, latitude);
    if (!degrees) return latitude ? "LAT is not a latitude" : "LON is not a longitude";
    contact.Set(latitude ? "LATITUDE" : "LONGITUDE", *degrees);
  }
  const auto upper = [&text](std::string_view name) {
    std::string value = text(name);
    for (char& c : value) c = static_cast<char>(c & ~0x20);
    return value;
  };
  contact.Set("QSLSENT", std::string(upper("QSL_SENT") == "Y" ? "Yes" : "No"));
  contact.Set("QSLREQUESTED", std::string(upper("QSL_RCVD") == "R" ? "Yes" : "No"));

  // ADDRESS holds the street, the second line and the postal code; lines
  // past the third join the second.
  std::vector<std::string> lines(3);
  const std::string address = AsUtf8(AdifValue(record, "ADDRESS"));
  for (size_t from = 0, line = 0; from < address.size(); ++line) {
    const size_t end = std::min(address.find('\n', from), address.size());
    const std::string part(Trimmed(std::string_view(address).substr(from, end - from)));
    if (line < 3) {
      lines[line] = part;
    } else if (!part.empty()) {
      lines[1] += (lines[1].empty() ? "" : ", ") + part;
    }
    from = end + 1;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (auto refused = set(kAddressLines[i], "ADDRESS", lines[i])) return refused;
  }
  const std::string comment = text("COMMENT");
  const std::string notes = AsUtf8(AdifValue(record, "NOTES"));
  const std::string info = comment.empty() ? notes
                           : notes.empty() ? comment
                                           : comment + "\n" + notes;
  if (info.size() > Width(contact, "INFO")) {
    return "COMMENT and NOTES are longer than " + std::to_string(Width(contact, "INFO")) +
           " characters";
  }
  contact.Set("INFO", info);
  return std::nullopt;
}

AdifImport ImportAdifContacts(DataTable& log, const AdifDocument& document,
                              const CallsignLookup* lookup,
                              const std::function<bool(size_t done, size_t total)>& progress) {
  AdifImport result;
  result.skipped = document.broken;
  result.firstReason = document.firstProblem;
  const auto skip = [&result](const std::string& reason) {
    if (result.firstReason.empty()) result.firstReason = reason;
    ++result.skipped;
  };
  if (TableStatus begun = log.Begin(); !begun) {
    result.failure = begun;
    return result;
  }
  const size_t total = document.records.size();
  // Building the keys afresh costs about as much as keeping them for the
  // rows already there, so it pays once the import at least doubles the log.
  const bool bulk = total >= static_cast<size_t>(log.Count().value_or(0));
  if (TableStatus suspended = bulk ? log.SuspendKeys() : TableStatus{}; !suspended) {
    log.Rollback();
    result.failure = suspended;
    return result;
  }
  for (size_t i = 0; i < total; ++i) {
    if (i % 256 == 0 && !progress(i, total)) {
      log.Rollback();
      result.cancelled = true;
      result.added = 0;
      return result;
    }
    log.Prime();
    Record& contact = log.Buffer();
    if (auto refused = ContactFromAdif(document.records[i], contact)) {
      skip(*refused);
      continue;
    }
    if (lookup != nullptr && contact.Text("COUNTRY").empty()) {
      if (const auto country = lookup->Country(contact.Text("CALLSIGN"))) {
        contact.Set("COUNTRY", Fitted(*country, Width(contact, "COUNTRY")));
      }
    }
    if (TableStatus inserted = log.Insert(); !inserted) {
      if (inserted.error != TableError::kFieldSize) {
        log.Rollback();
        result.failure = inserted;
        result.added = 0;
        return result;
      }
      skip(inserted.message);
      continue;
    }
    ++result.added;
  }
  TableStatus committed = bulk ? log.RestoreKeys() : TableStatus{};
  if (committed) committed = log.Commit();
  if (!committed) {
    log.Rollback();
    result.failure = committed;
    result.added = 0;
    return result;
  }
  (void)progress(total, total);
  return result;
}

}  // namespace sonarch
