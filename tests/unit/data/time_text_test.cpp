#include "data/startup/time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sonarch {
namespace {

// A text too long for the stamp comes back empty, never half written.
TEST(TimeText, FormatsAnInstantAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(UtcTimeText(86400 + 3723, "%Y%m%d %H%M%S"), "19700102 010203");
  EXPECT_EQ(UtcTimeText(0, std::string(64, 'x').c_str()), "");
  EXPECT_EQ(LocalTimeText(0, std::string(64, 'x').c_str()), "");
}

}  // namespace
}  // namespace sonarch
