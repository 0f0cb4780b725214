#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/catalogue/data_table.h"

namespace sonarch {

// One row of the Morse code table (table CODE).
struct CodeRecord {
  std::string character;  // CSTRING(13): a character, or a prosign such as "<SK>"
  std::string morseCode;  // CSTRING(11): dots and dashes
  uint8_t userRecord = 0;
};

inline constexpr std::string_view kMorseCodeFile = "Morse Code.ram";

// Reads the whole Morse code table in `KeyCharacter` order, as the keyer
// builds its character tables from it. A file that cannot be opened gives
// kNoFile (the caller shows message 1034).
TableStatus ReadMorseCodeTable(const std::string& fileName, ErrorCatalogue& messages,
                               std::vector<CodeRecord>& rows);

// The Morse code table delivered with the program, as read from its text:
// what the keyer falls back on when the operator's table cannot be read.
std::vector<CodeRecord> ShippedMorseCode();

}  // namespace sonarch
