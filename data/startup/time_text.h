#pragma once

#include <ctime>
#include <string>

namespace sonarch {

// `when` as std::strftime writes it with `format`, in local time or in UTC;
// empty when the text would pass 63 characters.
std::string LocalTimeText(std::time_t when, const char* format);
std::string UtcTimeText(std::time_t when, const char* format);

}  // namespace sonarch
