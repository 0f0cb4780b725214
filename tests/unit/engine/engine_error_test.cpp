/*
 * Checks EngineError and FormatErrorBox: only the first Record after a Clear is kept, Clear
 * empties the record, text is cut to 200 characters, and the box text differs by error kind.
 */
#include "engine/engine_error.h"

#include <gtest/gtest.h>

namespace sonarch {
namespace {

TEST(EngineError, FirstErrorWins) {
  EngineError error;
  EXPECT_TRUE(error.Record(ErrorKind::kDeviceOpen, "first", 4));
  // While an error is set, Record returns false and the stored kind and text stay those of the
  // first call.
  EXPECT_FALSE(error.Record(ErrorKind::kCallOrder, "Input already open!"));
  EXPECT_EQ(error.Get().kind, ErrorKind::kDeviceOpen);
  EXPECT_EQ(error.Get().text, "first");
  error.Clear();
  EXPECT_FALSE(error.IsSet());
  EXPECT_TRUE(error.Record(ErrorKind::kCallOrder, "Input already open!"));
}

TEST(EngineError, BoxTextForDeviceError) {
  // The two trailing numbers show up in the box as the Multi-Media API code (4) and the Windows
  // API code (16).
  const EngineErrorState error{ErrorKind::kDeviceOpen, "Device unavailable", 4, 16};
  EXPECT_EQ(FormatErrorBox(error),
            "Veltrane Sonarch Error code # 01\nMulti-Media API Error code # 4"
            "\nWindows API Error code # 16\n\nInternal (Software Developer) Error Description - "
            "'Device unavailable'\n\n");
}

TEST(EngineError, BoxTextForCallOrderAsksForAReport) {
  const EngineErrorState error{ErrorKind::kCallOrder, "Input already open!", 0, 0};
  // A call-order error gets the report banner and no API code lines, even though both codes are
  // zero here.
  EXPECT_EQ(FormatErrorBox(error),
            "INTERNAL ERROR!\n\nPlease report this error!!!\nVeltrane Sonarch Error code # 19"
            "\n\nInternal (Software Developer) Error Description - 'Input already open!'\n\n");
}

TEST(EngineError, TextIsLimitedTo200Characters) {
  EngineError error;
  error.Record(ErrorKind::kDeviceOpen, std::string(300, 'x'));
  EXPECT_EQ(error.Get().text.size(), 200u);
}

}  // namespace
}  // namespace sonarch
