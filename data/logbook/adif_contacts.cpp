/*
 * Converts log book contacts to and from ADIF records and imports an ADIF document into a log
 * table. Groups() ties each log field, or set of fields, to its ADIF names and its writer.
 * FillContact reads a record into a contact through the groups, and AppendAdifContact writes a
 * contact back, replaying the ADIF it was imported with for every group the operator left
 * unchanged. ImportAdifContacts runs in one table transaction: it indexes the existing contacts in
 * KnownContacts, converts each record and drops duplicates. Cancellation or a table error rolls
 * the whole import back.
 */
#include "data/logbook/adif_contacts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>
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

// The address lines in the order ADDRESS holds them.
constexpr std::string_view kAddressLines[] = {"STREET", "STREET2", "ZIPCODE"};

std::string Number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string number(text);
  // Fixed-point text with trailing zeros removed: Number(14.074, 6) prints "14.074000" and returns
  // "14.074"; Number(7, 6) also drops the bare point and returns "7".
  if (number.find('.') != std::string::npos) {
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
  }
  return number;
}

// ADIF's location: "N051 30.123", hemisphere, three-digit degrees, minutes.
std::string Location(double degrees, bool latitude) {
  const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
  // The value is rounded to a thousandth of a minute before it is split, so rounding carries into
  // whole minutes and degrees: 51.50205 gives 3090123, printed as N051 30.123.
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
  // Only the 11-character form that Location writes is accepted: "N051 30.123" gives 51 degrees
  // plus 30.123/60, which is 51.50205.
  if (text.size() != 11 || text[4] != ' ') return std::nullopt;
  // Clearing bit 0x20 turns a lowercase letter into uppercase, so "s" counts as 'S'.
  const char hemisphere = static_cast<char>(text[0] & ~0x20);
  const bool negative = hemisphere == (latitude ? 'S' : 'W');
  if (!negative && hemisphere != (latitude ? 'N' : 'E')) return std::nullopt;
  const std::optional<int> degrees = Digits(text.substr(1, 3));
  const std::optional<double> minutes = ParseNumber(text.substr(5));
  // Minutes must lie in [0, 60), and the total may not exceed 90 for a latitude or 180 for a
  // longitude.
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
  // QSO_DATE is eight characters, split as four, two and two digits for the year, month and day.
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
  // Seconds of the day are printed as HHMMSS: 45296 gives 12, 34 and 56, written "123456".
  std::snprintf(text, sizeof text, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::optional<int64_t> ParseTime(std::string_view text) {
  // TIME_ON and TIME_OFF may be HHMM or HHMMSS; without seconds the value counts 0 seconds, so
  // "1234" gives 12:34:00.
  if (text.size() != 4 && text.size() != 6) return std::nullopt;
  const auto hours = Digits(text.substr(0, 2));
  const auto minutes = Digits(text.substr(2, 2));
  const auto seconds = text.size() == 6 ? Digits(text.substr(4, 2)) : std::optional<int>(0);
  if (!hours || !minutes || !seconds) return std::nullopt;
  return LogTime(*hours, *minutes, *seconds);
}

size_t Width(const Record& contact, std::string_view field) {
  return contact.def().columns[static_cast<size_t>(contact.def().ColumnIndex(field))].width;
}

// The first value of the record among `names` that is there: the
// international (UTF-8) form of a text before its plain one.
std::string_view FirstOf(const AdifRecord& record, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (const std::string_view value = AdifValue(record, name); !value.empty()) return value;
  }
  return {};
}

void WriteFrequency(const Record& contact, std::string& out) {
  // A frequency is written only when it is positive, and the band goes with it; AdifBand gives
  // empty text outside every band.
  if (const double mhz = contact.Real("FREQUENCY"); mhz > 0) {
    AppendAdifField(out, "FREQ", Number(mhz, 6));
    AppendAdifField(out, "BAND", AdifBand(mhz));
  }
}

void WritePower(const Record& contact, std::string& out) {
  if (const int64_t watts = contact.Integer("POWER"); watts > 0) {
    AppendAdifField(out, "TX_PWR", std::to_string(watts));
  }
}

void WriteDate(const Record& contact, std::string& out) {
  if (const int64_t date = contact.Integer("DATE"); date > 0) {
    AppendAdifField(out, "QSO_DATE", Date(date));
  }
}

void WriteTimeOn(const Record& contact, std::string& out) {
  if (const int64_t on = contact.Integer("TIMEON"); on > 0) {
    AppendAdifField(out, "TIME_ON", Time(on));
  }
}

void WriteTimeOff(const Record& contact, std::string& out) {
  if (const int64_t off = contact.Integer("TIMEOFF"); off > 0) {
    AppendAdifField(out, "TIME_OFF", Time(off));
  }
}

void WriteLocation(const Record& contact, std::string& out) {
  const double latitude = contact.Real("LATITUDE");
  const double longitude = contact.Real("LONGITUDE");
  // A position of exactly 0, 0 counts as none and writes nothing.
  if (latitude != 0 || longitude != 0) {
    AppendAdifField(out, "LAT", Location(latitude, true));
    AppendAdifField(out, "LON", Location(longitude, false));
  }
}

void WriteQslSent(const Record& contact, std::string& out) {
  // Any value but "Yes" is written as N.
  AppendAdifField(out, "QSL_SENT", contact.Text("QSLSENT") == "Yes" ? "Y" : "N");
}

// The card asked of the other station is the one still to be received.
void WriteQslRequested(const Record& contact, std::string& out) {
  AppendAdifField(out, "QSL_RCVD", contact.Text("QSLREQUESTED") == "Yes" ? "R" : "N");
}

void WriteAddress(const Record& contact, std::string& out) {
  std::string address =
      contact.Text("STREET") + "\r\n" + contact.Text("STREET2") + "\r\n" + contact.Text("ZIPCODE");
  // Trailing line breaks are removed, so empty second and third lines leave nothing at the end;
  // when all three lines are empty the address is empty, because npos + 1 wraps to 0.
  address.erase(address.find_last_not_of("\r\n") + 1);
  AppendAdifField(out, "ADDRESS", address);
}

void WriteInfo(const Record& contact, std::string& out) {
  const std::string info = contact.Text("INFO");
  // One-line text goes out as COMMENT; text holding any CR or LF goes out as NOTES.
  AppendAdifField(out, info.find_first_of("\r\n") == std::string::npos ? "COMMENT" : "NOTES", info);
}

// Log book fields and the ADIF fields they are read from and written to.
// Fields of the log book that change together (a position, an address)
// form one group; the first ADIF name of a plain text group is the one it
// is written as.
struct Group {
  std::vector<std::string_view> log;
  std::vector<std::string_view> adif;
  void (*write)(const Record& contact, std::string& out) = nullptr;  // none: a plain text
};

const std::vector<Group>& Groups() {
  // AppendAdifContact writes the groups from the log book in this order, and a position in this
  // list is the group number used by GroupOf and fromLog.
  static const std::vector<Group> groups{
      {{"CALLSIGN"}, {"CALL"}},
      {{"NAME"}, {"NAME", "NAME_INTL"}},
      {{"CITY"}, {"QTH", "QTH_INTL"}},
      {{"STATEPROVINCE"}, {"STATE"}},
      {{"COUNTRY"}, {"COUNTRY", "COUNTRY_INTL"}},
      {{"FREQUENCY"}, {"FREQ", "BAND"}, WriteFrequency},
      {{"MODE"}, {"MODE"}},
      {{"RSTSENT"}, {"RST_SENT"}},
      {{"RSTRECEIVED"}, {"RST_RCVD"}},
      {{"POWER"}, {"TX_PWR"}, WritePower},
      {{"DATE"}, {"QSO_DATE"}, WriteDate},
      {{"TIMEON"}, {"TIME_ON"}, WriteTimeOn},
      {{"TIMEOFF"}, {"TIME_OFF"}, WriteTimeOff},
      {{"LATITUDE", "LONGITUDE"}, {"LAT", "LON"}, WriteLocation},
      {{"QSLSENT"}, {"QSL_SENT"}, WriteQslSent},
      {{"QSLREQUESTED"}, {"QSL_RCVD"}, WriteQslRequested},
      {{"STREET", "STREET2", "ZIPCODE"}, {"ADDRESS", "ADDRESS_INTL"}, WriteAddress},
      {{"INFO"}, {"COMMENT", "COMMENT_INTL", "NOTES", "NOTES_INTL"}, WriteInfo},
  };
  return groups;
}

// The group an ADIF field belongs to; -1 for a field the log book has no
// home for.
int GroupOf(std::string_view adif) {
  // Built once, on first use: every ADIF name of every group maps to that group's index, so BAND
  // belongs to the frequency group and NOTES_INTL to the info group.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> byName;
    for (size_t i = 0; i < Groups().size(); ++i) {
      for (const std::string_view name : Groups()[i].adif) byName[name] = static_cast<int>(i);
    }
    return byName;
  }();
  const auto found = index.find(adif);
  return found == index.end() ? -1 : found->second;
}

bool SameValue(const Record& a, const Record& b, std::string_view field) {
  const FieldType type = a.def().columns[static_cast<size_t>(a.def().ColumnIndex(field))].type;
  // Values are compared by the column's type: text as text, reals and integers by value.
  if (IsText(type)) return a.TextView(field) == b.TextView(field);
  if (IsReal(type)) return a.Real(field) == b.Real(field);
  return a.Integer(field) == b.Integer(field);
}

// A text cut to its field, never in the middle of a character.
std::string Fitted(std::string_view text, const Record& contact, std::string_view field) {
  return FitUtf8(text, Width(contact, field));
}

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// What makes two contacts the same one: the call, band and mode, and the
// start in seconds since the log book's first day.
struct ContactKey {
  std::string callBandMode;
  int64_t start = 0;
};

ContactKey KeyOf(const Record& contact) {
  // A contact whose frequency falls in no band takes the BAND of the ADIF it was imported with.
  std::string band(AdifBand(contact.Real("FREQUENCY")));
  if (band.empty())
    band = AdifValue(AdifFields(contact.TextView("ADIF")), "BAND");  // logged by band
  // Call, band and mode are upper-cased and joined with tabs, so differences of case alone never
  // separate two contacts.
  std::string callBandMode = Upper(contact.Text("CALLSIGN"));
  callBandMode.append("\t").append(Upper(band)).append("\t").append(Upper(contact.Text("MODE")));
  // The start counts DATE as whole days of 86400 seconds, plus the seconds of TIMEON.
  return {std::move(callBandMode),
          contact.Integer("DATE") * 86400 + SecondsOf(contact.Integer("TIMEON"))};
}

// The contacts a log book holds, to find an imported one among them.
class KnownContacts {
 public:
  explicit KnownContacts(DataTable& log) {
    log.ClearOrder();
    log.Restart();
    // Each record the table gives after ClearOrder and Restart is read once, and its start is
    // filed under its call, band and mode text.
    while (log.Next().ok()) {
      ContactKey key = KeyOf(log.Buffer());
      starts_[std::move(key.callBandMode)].push_back(key.start);
    }
  }

  [[nodiscard]] bool Holds(const ContactKey& key) const {
    constexpr int64_t kMinute = 60;
    const auto found = starts_.find(key.callBandMode);
    if (found == starts_.end()) return false;
    // A duplicate has the same call, band and mode and starts within a minute on either side:
    // starts of 1000 and 1060 match, but 1000 and 1061 do not.
    return std::ranges::any_of(found->second, [&key](int64_t start) {
      return start >= key.start - kMinute && start <= key.start + kMinute;
    });
  }

 private:
  std::unordered_map<std::string, std::vector<int64_t>> starts_;
};

// The contact's fields from an ADIF record, all but the record kept whole;
// why the record cannot become a contact, if it cannot.
std::optional<std::string> FillContact(const AdifRecord& record, Record& contact) {
  const auto text = [&record](std::string_view name) {
    return AsUtf8(Trimmed(AdifValue(record, name)));
  };
  // CALL is the one field a record cannot lack, and it is checked before any field of the contact
  // is set.
  if (text("CALL").empty()) return "a record has no CALL";
  for (const Group& group : Groups()) {
    // Groups with a writer hold parsed values and are filled further down; only plain texts are
    // copied here, with NAME_INTL tried before NAME, for example.
    if (group.write != nullptr) continue;
    // The international form, when the record gives one, is the text itself.
    const std::string_view value = group.adif.size() > 1
                                       ? FirstOf(record, {group.adif[1], group.adif[0]})
                                       : AdifValue(record, group.adif[0]);
    // Every plain text is set, even an empty one, so a field missing from the record overwrites
    // what the contact held.
    contact.Set(group.log.front(), Fitted(AsUtf8(Trimmed(value)), contact, group.log.front()));
  }
  const auto number = [&](std::string_view name, double most) -> std::optional<double> {
    const std::string value = text(name);
    // A missing or blank number counts as 0, which the writers treat as absent; a negative number
    // or one above `most` is refused.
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
  // Power is rounded to whole watts, so 99.5 becomes 100.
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
    // A blank date or time leaves the contact's value as it was, rather than clearing it.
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
  // Only Y (in any case) marks the card as sent, and only R marks it as requested; every other
  // value, blank included, becomes No.
  contact.Set("QSLSENT", std::string(Upper(text("QSL_SENT")) == "Y" ? "Yes" : "No"));
  contact.Set("QSLREQUESTED", std::string(Upper(text("QSL_RCVD")) == "R" ? "Yes" : "No"));

  // ADDRESS holds the street, the second line and the postal code; lines
  // past the third join the second.
  std::vector<std::string> lines(3);
  const std::string address = AsUtf8(FirstOf(record, {"ADDRESS_INTL", "ADDRESS"}));
  // Lines are split at LF and trimmed, which also removes a CR before the LF; empty lines still
  // take their place. "1 Main St\r\nApt 2\r\n12345\r\nBack door" gives the street "1 Main St", the
  // second line "Apt 2, Back door" and the code "12345".
  for (size_t from = 0, line = 0; from < address.size(); ++line) {
    const size_t end = std::min(address.find('\n', from), address.size());
    const std::string part(Trimmed(std::string_view(address).substr(from, end - from)));
    if (line < 3) {
      lines[line] = part;
    } else if (!part.empty()) {
      lines[1] += (lines[1].empty() ? "" : ", ") + part;
    }
    // After the last LF, end is the text's size and from moves past it, which ends the loop; a
    // trailing LF adds no empty line.
    from = end + 1;
  }
  for (size_t i = 0; i < 3; ++i) {
    contact.Set(kAddressLines[i], Fitted(lines[i], contact, kAddressLines[i]));
  }
  // Notes keep their spaces: they are the operator's own text.
  const std::string comment = AsUtf8(FirstOf(record, {"COMMENT_INTL", "COMMENT"}));
  const std::string notes = AsUtf8(FirstOf(record, {"NOTES_INTL", "NOTES"}));
  // When both are present, COMMENT comes first and NOTES follows on a new line.
  const std::string info = comment.empty() ? notes
                           : notes.empty() ? comment
                                           : comment + "\n" + notes;
  contact.Set("INFO", Fitted(info, contact, "INFO"));
  return std::nullopt;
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
  const std::vector<Group>& groups = Groups();
  const AdifRecord kept = AdifFields(contact.TextView("ADIF"));
  // A group goes out from the log book when the operator changed it since
  // the import, or when the contact did not come from ADIF.
  std::vector<bool> fromLog(groups.size(), true);
  // A contact with kept ADIF is compared with the contact that ADIF alone gives, and a group comes
  // from the log book only when one of its fields differs. When the kept ADIF no longer converts,
  // every group comes from the log book.
  if (!kept.empty()) {
    Record imported(contact.def());
    // FillContact returns no value on success, hence the negation.
    if (!FillContact(kept, imported)) {
      for (size_t i = 0; i < groups.size(); ++i) {
        fromLog[i] = !std::ranges::all_of(groups[i].log, [&](std::string_view field) {
          return SameValue(contact, imported, field);
        });
      }
    }
  }
  // Kept fields are written first, in their own order, except those of groups now written from the
  // log book; a field that no group claims always goes out as it was.
  for (const AdifField& field : kept) {
    const int group = GroupOf(field.name);
    if (group < 0 || !fromLog[static_cast<size_t>(group)]) {
      AppendAdifField(out, field.name, field.value);
    }
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!fromLog[i]) continue;
    if (groups[i].write != nullptr) {
      groups[i].write(contact, out);
    } else {
      // A plain text goes out under its first ADIF name, never the _INTL one.
      AppendAdifField(out, groups[i].adif.front(), contact.TextView(groups[i].log.front()));
    }
  }
  out += "<EOR>\r\n";
}

std::optional<std::string> ContactFromAdif(const AdifRecord& record, Record& contact) {
  // Fields are set before the length test, so a record refused for its length leaves a filled
  // buffer behind.
  if (auto refused = FillContact(record, contact)) return refused;
  std::string whole;
  // The record is kept as its own fields written out again, not as the bytes it arrived in.
  for (const AdifField& field : record) AppendAdifField(whole, field.name, field.value);
  if (whole.size() > Width(contact, "ADIF")) {
    return "a record is longer than " + std::to_string(Width(contact, "ADIF")) + " bytes";
  }
  contact.Set("ADIF", std::move(whole));
  return std::nullopt;
}

std::string AdifImport::Summary() const {
  if (cancelled) return "The import was cancelled: no contact was added.";
  std::string summary = std::to_string(added) + " contacts added, " + std::to_string(duplicates) +
                        " skipped as duplicates, " + std::to_string(refused) + " refused";
  // The reasons follow the counts, the first after a colon and the rest after semicolons.
  for (size_t i = 0; i < reasons.size(); ++i) summary += (i == 0 ? ": " : "; ") + reasons[i];
  return summary;
}

AdifImport ImportAdifContacts(DataTable& log, const AdifDocument& document,
                              const CallsignLookup* lookup,
                              const std::function<bool(size_t done, size_t total)>& progress) {
  AdifImport result;
  const auto refuse = [&result](const std::string& reason) {
    // Every refusal is counted, but only the first kReasonsKept reasons are kept.
    if (result.reasons.size() < AdifImport::kReasonsKept) result.reasons.push_back(reason);
    ++result.refused;
  };
  // Records the parser could not read count as refused before any record is tried, with only the
  // first problem as their reason.
  if (document.broken > 0) {
    result.refused = document.broken;
    result.reasons.push_back(document.firstProblem);
  }
  // Rolls back, keeps the status and reports no contact added; the refused and duplicate counts
  // stay as they were.
  const auto fail = [&log, &result](TableStatus status) {
    log.Rollback();
    result.failure = std::move(status);
    result.added = 0;
    return result;
  };
  if (TableStatus begun = log.Begin(); !begun) {
    result.failure = begun;
    return result;
  }
  // Built once, before any insert; contacts this import adds are not entered into it.
  const KnownContacts known(log);
  const size_t total = document.records.size();
  // Building the keys afresh costs about as much as keeping them for the
  // rows already there, so it pays once the import at least doubles the log.
  const bool bulk = total >= static_cast<size_t>(log.Count().value_or(0));
  if (TableStatus suspended = bulk ? log.SuspendKeys() : TableStatus{}; !suspended) {
    return fail(suspended);
  }
  for (size_t i = 0; i < total; ++i) {
    // Progress is reported before records 0, 256, 512 and so on, and a false answer rolls back
    // everything.
    if (i % 256 == 0 && !progress(i, total)) {
      log.Rollback();
      result.cancelled = true;
      result.added = 0;
      return result;
    }
    // Prime is called for every record, refused or not, before the buffer is filled.
    log.Prime();
    Record& contact = log.Buffer();
    if (auto refused = ContactFromAdif(document.records[i], contact)) {
      refuse(*refused);
      continue;
    }
    // The lookup fills only a country that the record left blank.
    if (lookup != nullptr && contact.Text("COUNTRY").empty()) {
      if (const auto country = lookup->Country(contact.Text("CALLSIGN"))) {
        contact.Set("COUNTRY", Fitted(*country, contact, "COUNTRY"));
      }
    }
    if (known.Holds(KeyOf(contact))) {
      ++result.duplicates;
      continue;
    }
    if (TableStatus inserted = log.Insert(); !inserted) {
      // A field-size error refuses only this record; any other insert error fails the whole
      // import.
      if (inserted.error != TableError::kFieldSize) return fail(inserted);
      refuse(inserted.message);
      continue;
    }
    ++result.added;
  }
  // Keys are rebuilt before the commit, and a failure of either step rolls back. The final
  // progress report after it cannot cancel anything, so its answer is ignored.
  TableStatus committed = bulk ? log.RestoreKeys() : TableStatus{};
  if (committed) committed = log.Commit();
  if (!committed) return fail(committed);
  (void)progress(total, total);
  return result;
}

}  // namespace sonarch
