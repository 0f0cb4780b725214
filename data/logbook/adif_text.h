#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// A field of an ADIF record: its name in capitals and its value as read.
struct AdifField {
  std::string name;
  std::string value;
};
using AdifRecord = std::vector<AdifField>;

// The records of an .adi file, and those that could not be read whole.
struct AdifDocument {
  std::vector<AdifRecord> records;
  size_t broken = 0;
  std::string firstProblem;  // why the first broken record could not be read
};

// Reads the records of an .adi text; the header (everything up to <EOH>) is
// passed over. Returns why the text is no ADIF file at all, if it is not.
[[nodiscard]] std::optional<std::string> ReadAdif(std::string_view text, AdifDocument& document);

// The fields of one record written by AppendAdifField, in their order.
[[nodiscard]] AdifRecord AdifFields(std::string_view text);

// Appends "<NAME:length>value " with the length in bytes; an empty value is
// left out.
void AppendAdifField(std::string& out, std::string_view name, std::string_view value);

// The value of the record's field `name` (in capitals); empty when absent.
[[nodiscard]] std::string_view AdifValue(const AdifRecord& record, std::string_view name);

}  // namespace sonarch
