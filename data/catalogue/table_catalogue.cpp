#include "data/catalogue/table_catalogue.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "data/startup/command_line.h"

namespace sonarch {
namespace {

using F = FieldType;

// Key attributes as the catalogue writes them.
KeyDef Dup(std::string_view name, std::vector<std::string_view> parts, bool noCase = true,
           std::string_view description = {}, bool optional = false) {
  return {name, std::move(parts), false, noCase, optional, false, description};
}
KeyDef Primary(std::string_view name, std::vector<std::string_view> parts, bool noCase = true,
               bool optional = false) {
  return {name, std::move(parts), true, noCase, optional, true, {}};
}

const std::vector<PrimeValue> kUserRecord{{"USERRECORD", int64_t{1}}};

std::vector<TableDef> Build() {
  std::vector<TableDef> tables;

  tables.push_back(
      {.prefix = "LOG",
       .name = "LogBook",
       .description = "Log Book",
       .defaultFile = "Default Logbook.ral",
       .createWhenMissing = true,
       .fields = {{"CALLSIGN", F::kString, 15},
                  {"NAME", F::kString, 25},
                  {"CITY", F::kString, 25},
                  {"STATEPROVINCE", F::kString, 25},
                  // Wide enough for every allocation of the call-sign prefix list.
                  {"COUNTRY", F::kString, 80},
                  {"FREQUENCY", F::kReal},
                  {"MODE", F::kString, 12},  // the longest ADIF mode name
                  {"RSTSENT", F::kString, 10},
                  {"RSTRECEIVED", F::kString, 10},
                  {"LATITUDE", F::kReal},
                  {"LONGITUDE", F::kReal},
                  {"POWER", F::kUShort},
                  {"DATE", F::kULong},
                  {"TIMEON", F::kULong},
                  {"TIMEOFF", F::kULong},
                  {"QSLREQUESTED", F::kString, 3},
                  {"QSLSENT", F::kString, 3},
                  {"STREET", F::kString, 60},
                  {"STREET2", F::kString, 60},
                  {"ZIPCODE", F::kString, 20},
                  {"INFO", F::kMemo, 1000},
                  // The contact's ADIF record as it was imported, so that
                  // fields without a home here and values as they were
                  // written go out again on export.
                  {"ADIF", F::kMemo, 65535}},
       .keys = {Dup("KeyCallSign", {"CALLSIGN", "DATE", "TIMEON"}, true, "by Call Sign"),
                Dup("KeyName", {"NAME", "DATE", "TIMEON"}, true, "by Name"),
                Dup("KeyCity", {"CITY", "STATEPROVINCE", "COUNTRY", "DATE", "TIMEON"}, true,
                    "by City"),
                Dup("KeyStateProvince", {"STATEPROVINCE", "CITY", "COUNTRY", "DATE", "TIMEON"},
                    true, "by State or Province"),
                Dup("KeyFrequency", {"FREQUENCY", "DATE", "TIMEON"}, true, "by Frequency"),
                Dup("KeyMode", {"MODE", "DATE", "TIMEON"}, true, "by Mode"),
                Dup("KeyDate", {"DATE", "TIMEON"}, true, "by Date"),
                Dup("KeyQSLRequested", {"QSLREQUESTED", "QSLSENT"}, true, "By QSL Requested", true),
                Dup("KeyQSLSent", {"QSLSENT", "QSLREQUESTED"}, true, "By QSL Sent", true)},
       .rules = {{"QSLREQUESTED", "LOG:QSLRequested", {"Yes", "No"}},
                 {"QSLSENT", "LOG:QSLSent", {"Yes", "No"}}},
       .primes = {{"QSLREQUESTED", "No"}, {"QSLSENT", "No"}},
       .layout = 5});

  tables.push_back({.prefix = "QUERY",
                    .name = "SavedQueryFile",
                    .description = "Saved advanced query settings",
                    .defaultFile = "Query.tps",
                    .createWhenMissing = true,
                    .fields = {{"QUERYNAME", F::kString, 256}, {"QUERYRAWDATA", F::kString, 8192}},
                    .keys = {Dup("ByQueryName", {"QUERYNAME", "QUERYRAWDATA"})}});

  tables.push_back({.prefix = "CITY",
                    .name = "City",
                    .description = "City Information",
                    .defaultFile = "Zips.tps",
                    .fields = {{"ZIPCODE", F::kCString, 11},
                               {"CITY", F::kCString, 81},
                               {"STATE", F::kCString, 3},
                               {"AREACODE", F::kCString, 21},
                               {"TIMEZONE", F::kCString, 21},
                               {"LONGITUDE", F::kReal},
                               {"LATITUDE", F::kReal}},
                    .keys = {Primary("ByZipcode", {"ZIPCODE"}, false, true),
                             Dup("ByCity", {"CITY", "STATE"}, true, {}, true),
                             Dup("ByState", {"STATE"}, false, {}, true),
                             Dup("ByAreaCode", {"AREACODE"}, false, {}, true),
                             Dup("ByTimeZone", {"TIMEZONE"}, false, {}, true)}});

  tables.push_back({.prefix = "COMP",
                    .name = "Compress",
                    .description = "Compressed data",
                    .defaultFile = "RADIO.RAD",
                    .fields = {{"FILENAME", F::kCString, 129},
                               {"REPLACEALWAYS", F::kByte},
                               {"EXTRACTONCE", F::kByte},
                               {"REMOVEFILE", F::kByte},
                               {"COMPDATA", F::kBlob}},
                    .keys = {Primary("KeyFileName", {"FILENAME"})}});

  tables.push_back({.prefix = "CODE",
                    .name = "Code",
                    .description = "Morse code table",
                    .defaultFile = "Morse Code.ram",
                    .fields = {{"CHARACTER", F::kCString, 13},
                               {"MORSECODE", F::kCString, 11},
                               {"USERRECORD", F::kByte}},
                    .keys = {Primary("KeyCharacter", {"CHARACTER"}),
                             {"KeyMorseCode", {"MORSECODE"}, true, true, false, false, {}}},
                    .primes = kUserRecord});

  tables.push_back(
      {.prefix = "CALLPRE",
       .name = "CallPre",
       .description = "Internalional callsign prefixes",
       .defaultFile = "Callsign Prefixes.rai",
       .createWhenMissing = true,
       .fields = {{"STARTPREFIX", F::kString, 3},
                  {"STOPPREFIX", F::kString, 3},
                  {"ALLOCATION", F::kCString, 81},
                  {"USERRECORD", F::kByte}},
       .keys = {Primary("KeyPrefix", {"STOPPREFIX"}), Dup("KeyAllocation", {"ALLOCATION"})},
       .primes = kUserRecord});

  tables.push_back(
      {.prefix = "QSIG",
       .name = "QSig",
       .description = "Q Signals",
       .defaultFile = "CW Q Signals.rai",
       .fields = {{"QSIG", F::kString, 3}, {"MEANING", F::kCString, 257}, {"USERRECORD", F::kByte}},
       .keys = {Primary("KeyQsig", {"QSIG"})},
       .primes = kUserRecord});

  tables.push_back({.prefix = "BLOB",
                    .name = "Blobs",
                    .description = "For transporting / packaging files",
                    .createWhenMissing = true,
                    .fields = {{"FILENAME", F::kString, 256}, {"FILEBLOB", F::kBlob}},
                    .keys = {Primary("ByFileName", {"FILENAME"})}});

  tables.push_back(
      {.prefix = "CWABV",
       .name = "CWAbv",
       .description = "CW Abbreviations",
       .defaultFile = "CW Abbreviations.rai",
       .fields = {{"ABV", F::kCString, 7}, {"MEANING", F::kCString, 100}, {"USERRECORD", F::kByte}},
       .keys = {Primary("KeyAbv", {"ABV"})},
       .primes = kUserRecord});

  tables.push_back({.prefix = "BANDGRAPH",
                    .name = "BandGraph",
                    .description = "Temp file for Band Plan report",
                    .defaultFile = "Graph.tmp",
                    .createWhenMissing = true,
                    .fields = {{"BAND", F::kCString, 21},
                               {"STARTFREQ", F::kReal},
                               {"STOPFREQ", F::kReal},
                               {"BOXCOLOR", F::kByte},
                               {"STARTPERCENT", F::kReal},
                               {"STOPPERCENT", F::kReal},
                               {"OPMODE", F::kCString, 31}},
                    .keys = {Dup("KeyDisplay", {"BAND", "STOPFREQ", "STARTFREQ", "OPMODE"})}});

  tables.push_back({.prefix = "BANDS",
                    .name = "Bands",
                    .description = "Band Plan Bands",
                    .createWhenMissing = true,
                    .fields = {{"BAND", F::kCString, 21}, {"USERRECORD", F::kByte}},
                    .keys = {Dup("KeyBand", {"BAND"})},
                    .primes = kUserRecord,
                    .relations = {{"BAND", "BANDPLAN", "BAND"}}});

  tables.push_back({.prefix = "OPMODES",
                    .name = "OpModes",
                    .description = "Band Plan Operating Modes",
                    .createWhenMissing = true,
                    .fields = {{"OPMODE", F::kCString, 31}, {"USERRECORD", F::kByte}},
                    .keys = {Dup("KeyOpMode", {"OPMODE"})},
                    .primes = kUserRecord,
                    .relations = {{"OPMODE", "BANDPLAN", "OPMODE"}}});

  tables.push_back(
      {.prefix = "BANDPLAN",
       .name = "BandPlan",
       .description = "Band Blan Data",
       .createWhenMissing = true,
       .fields = {{"BAND", F::kCString, 21},
                  {"STARTFREQ", F::kReal},
                  {"STOPFREQ", F::kReal},
                  {"OPMODE", F::kCString, 31},
                  {"USERRECORD", F::kByte}},
       .keys = {{"KeyBandFreq",
                 {"BAND", "STARTFREQ", "STOPFREQ", "OPMODE"},
                 true,
                 true,
                 false,
                 true,
                 "By Band && Frequency"},
                Dup("KeyBandOpMode", {"BAND", "OPMODE", "STARTFREQ", "STOPFREQ"}, true, {}, true),
                Dup("KeyBand", {"BAND"}),
                Dup("KeyOpMode", {"OPMODE"})},
       .primes = kUserRecord});

  tables.push_back(
      {.prefix = "PRE",
       .name = "Presets",
       .description = "Named DSP Settings",
       .defaultFile = "Default Presets.rap",
       .fields = {{"PRESET", F::kString, 25},
                  {"AGC", F::kByte},
                  {"EXP", F::kByte},
                  {"EQ", F::kByte},
                  {"AUTONOTCH", F::kByte},
                  {"AUTOPEAK", F::kByte},
                  {"SQUELCH", F::kByte},
                  {"SQUELCHCUT", F::kByte},
                  {"LMS", F::kByte},
                  {"LMSLEN", F::kByte},
                  {"LMSDELAY", F::kByte},
                  {"LOWPASS", F::kByte},
                  {"LOWFREQ", F::kSReal},
                  {"HIGHPASS", F::kByte},
                  {"HIGHFREQ", F::kSReal},
                  {"BANDPASS1", F::kByte},
                  {"BANDPASSFREQ1", F::kSReal},
                  {"BANDPASSWIDTHFREQ1", F::kSReal},
                  {"BANDPASS2", F::kByte},
                  {"BANDPASSFREQ2", F::kSReal},
                  {"BANDPASSWIDTHFREQ2", F::kSReal},
                  {"BANDREJECT", F::kByte},
                  {"REJECTFREQ", F::kSReal},
                  {"REJECTWIDTHFREQ", F::kSReal},
                  {"DECODEDTMF", F::kByte},
                  {"DECODECTCSS", F::kByte},
                  {"SHIFTFREQ", F::kSReal},
                  {"USERRECORD", F::kByte},
                  {"SPEECHPRESET", F::kByte},
                  {"NOISEGATE", F::kByte},
                  {"NOISEGATECUT", F::kByte},
                  {"LIMITER", F::kByte},
                  {"LIMITERCUT", F::kByte},
                  {"COMPRESSOR", F::kByte},
                  {"COMPRESSORCUT", F::kByte},
                  {"COMPRESSORRATIO", F::kByte},
                  {"TXAGC", F::kByte},
                  {"TXEQ", F::kByte},
                  {"TXEQGAIN", F::kSReal, 0, 7}},
       .keys = {Primary("KeyPresetSpeechPreset", {"SPEECHPRESET", "PRESET"}, true, true)},
       .primes = kUserRecord});

  auto s = [](std::string_view name, uint16_t width) { return FieldDef{name, F::kString, width}; };
  tables.push_back(
      {.prefix = "ILGA",
       .name = "ILGData",
       .description = "ILGA Frequency/Broadcast database",
       .defaultFile = "ilgsdEmpty.dbf",
       .createWhenMissing = true,
       .dBase = true,
       .fields = {{"FREQUENCY", F::kReal},
                  s("STATIONNAME", 22),
                  s("UTC", 9),
                  s("DAYS", 7),
                  s("LANGUAGE", 17),
                  s("GRAPHIC", 48),
                  s("TARGET", 8),
                  s("TXLOCATION", 25),
                  s("POWER", 8),
                  s("AZI", 15),
                  s("REMARKS", 15),
                  s("STATUS", 1),
                  s("MOD", 1),
                  s("NA", 2),
                  s("CA", 2),
                  s("SA", 2),
                  s("EU", 2),
                  s("AF", 2),
                  s("ME", 2),
                  s("AS", 2),
                  s("AU", 2),
                  s("PA", 2),
                  s("CIRAF", 8),
                  s("ADM", 3),
                  s("COUNTRY", 18),
                  s("LONGITUDE", 6),
                  s("LATITUDE", 5),
                  s("CIRAFZONE", 2),
                  s("REGION", 20),
                  s("STATIONCALLSIGN", 5),
                  s("PROGRAMTYPE", 1),
                  s("PROGRAMNAME", 20)},
       .keys = {Dup("KeyFrequency", {"FREQUENCY"}), Dup("KeyStnName", {"STATIONNAME"}),
                Dup("KeyUTC", {"UTC"}), Dup("KeyLanguage", {"LANGUAGE"}),
                Dup("KeyTarget", {"TARGET"}), Dup("KeyTXLocation", {"TXLOCATION"}),
                Dup("KeyPower", {"POWER"}), Dup("KeyCountry", {"COUNTRY"}),
                Dup("KeyRegion", {"REGION"}), Dup("KeyStnCallsign", {"STATIONCALLSIGN"}),
                Dup("KeyPrgType", {"PROGRAMTYPE"}), Dup("KeyPrgName", {"PROGRAMNAME"})},
       .rules = {{"STATUS", "ILGA:STATUS", {"C", "E", "I", "N", "P"}},
                 {"MOD", "ILGA:MOD", {"A", "D", "L", "U", "S", "T", "M"}},
                 {"PROGRAMTYPE",
                  "ILGA:PROGRAMTYPE",
                  {"F", "N", "C", "E", "H", "L", "M", "P", "R", "S", "U", "X"}}}});

  tables.push_back({.prefix = "CTCSS",
                    .name = "CTCSS",
                    .description = "Dynamic (temporary) list of CTCSS tones for drop listing",
                    .defaultFile = "ctcss.tmp",
                    .createWhenMissing = true,
                    .fields = {{"FREQUENCY", F::kSReal}},
                    .keys = {Primary("ByFrequency", {"FREQUENCY"})}});

  for (TableDef& table : tables) DeriveColumns(table);
  return tables;
}

}  // namespace

std::span<const TableDef> Catalogue() {
  static const std::vector<TableDef> tables = Build();
  return tables;
}

const TableDef& CatalogueTable(std::string_view prefix) {
  for (const TableDef& table : Catalogue()) {
    if (EqualsNoCase(table.prefix, prefix)) return table;
  }
  throw std::out_of_range("No table with prefix " + std::string(prefix));
}

}  // namespace sonarch
