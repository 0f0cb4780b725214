#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace sonarch::test_support {

// The tests' own reading of ADIF, apart from the program's: after the header
// every "<NAME:LENGTH[:TYPE]>" takes LENGTH bytes and "<EOR>" ends a record.
// Names in capitals, types dropped; the records sorted, so that two files
// compare equal whatever order their records are in.
using AdifFieldsOf = std::multimap<std::string, std::string>;

inline std::vector<AdifFieldsOf> AdifRecordsOf(const std::string& text) {
  std::string upper = text;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const size_t header = upper.find("<EOH>");
  size_t at = header == std::string::npos ? 0 : header + 5;
  std::vector<AdifFieldsOf> records(1);
  while ((at = text.find('<', at)) != std::string::npos) {
    const size_t close = text.find('>', at);
    const std::string tag = upper.substr(at + 1, close - at - 1);
    at = close + 1;
    if (tag == "EOR") {
      records.emplace_back();
      continue;
    }
    const size_t colon = tag.find(':');
    const size_t length = std::stoul(tag.substr(colon + 1));  // stops at a type's colon
    records.back().emplace(tag.substr(0, colon), text.substr(at, length));
    at += length;
  }
  records.pop_back();  // what follows the last <EOR>
  std::sort(records.begin(), records.end());
  return records;
}

}  // namespace sonarch::test_support
