#pragma once

#include <array>
#include <string>

#include "data/catalogue/data_table.h"

namespace sonarch {

// The 50 CTCSS tones in Hz, lowest first.
inline constexpr std::array<float, 50> kCtcssTones{
    67.0f,  69.4f,  71.9f,  74.4f,  77.0f,  79.7f,  82.5f,  85.4f,  88.5f,  91.5f,
    94.8f,  97.4f,  100.0f, 103.5f, 107.2f, 110.9f, 114.8f, 118.8f, 123.0f, 127.3f,
    131.8f, 136.5f, 141.3f, 146.2f, 151.4f, 156.7f, 159.8f, 162.2f, 165.5f, 167.9f,
    171.3f, 173.8f, 177.3f, 179.9f, 183.5f, 186.2f, 189.9f, 192.8f, 196.6f, 199.5f,
    203.5f, 206.5f, 210.7f, 218.1f, 225.7f, 229.1f, 233.6f, 241.8f, 250.3f, 254.1f};

inline constexpr std::string_view kCtcssFile = "ctcss.tmp";

// Deletes the tone table's file, creates it empty and fills it with the 50
// tones; done at every start, whatever the file held before.
TableStatus RebuildCtcssTable(ErrorCatalogue& messages,
                              const std::string& fileName = std::string(kCtcssFile));

}  // namespace sonarch
