#pragma once

#include <QString>
#include <string_view>

namespace sonarch {

// Our strings are UTF-8; this is how a window shows one.
inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace sonarch
