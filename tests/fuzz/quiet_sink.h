#pragma once

#include <string_view>

#include "data/startup/message_sink.h"

namespace sonarch::fuzz {

// Operator messages are expected answers to hostile input, not findings; a
// question is answered No, so nothing destructive is chosen.
class QuietSink final : public MessageSink {
 public:
  Answer Show(Severity, std::string_view, std::string_view) override { return Answer::kNo; }
};

}  // namespace sonarch::fuzz
