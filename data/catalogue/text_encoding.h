#pragma once

#include <string>
#include <string_view>

namespace sonarch {

// Text from files written elsewhere as the program keeps it, in UTF-8: text
// that is valid UTF-8 stays as it is; anything else is taken as Latin-1,
// which older schedule files and lists are written in.
std::string AsUtf8(std::string_view text);

// At most `bytes` bytes of UTF-8 text, never half a character.
std::string FitUtf8(std::string_view text, size_t bytes);

}  // namespace sonarch
