#pragma once

#include <cstddef>

#include "data/catalogue/record.h"

namespace sonarch {

// The rows a browse list shows, in the order it shows them.
class BrowseRows {
 public:
  virtual ~BrowseRows() = default;
  [[nodiscard]] virtual size_t RowCount() const = 0;
  [[nodiscard]] virtual const Record& Row(size_t row) const = 0;
};

}  // namespace sonarch
