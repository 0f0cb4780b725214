#pragma once

#include <cstdint>
#include <string_view>

namespace sonarch {

// Severities of the operator messages.
enum class Severity : uint8_t {
  kQuestion = 1,  // answered Yes or No
  kFatal = 3,     // the program ends after the message
  kNotice = 5,    // an OK button
};

enum class Answer : uint8_t { kOk, kYes, kNo, kCancel, kAbort, kRetry };

// Where operator messages go. The frame shows them in message boxes; without
// a window they are written to stderr; tests record them.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual Answer Show(Severity severity, std::string_view title, std::string_view text) = 0;
  // A warning before a step the operator should only take on purpose: OK or
  // Cancel, with Cancel preselected. Where no such box exists it is asked as
  // a question, Yes standing for OK.
  virtual Answer Confirm(std::string_view title, std::string_view text) {
    return Show(Severity::kQuestion, title, text) == Answer::kYes ? Answer::kOk : Answer::kCancel;
  }
  // A failure the operator may try again after putting it right: Abort or
  // Retry, Abort preselected. Where no such box exists it is told as a
  // notice and aborted, so nothing retries unattended.
  virtual Answer AbortRetry(std::string_view title, std::string_view text) {
    (void)Show(Severity::kNotice, title, text);
    return Answer::kAbort;
  }
  // A question that may also be called off: Yes, No or Cancel, Yes
  // preselected. Where no such box exists it is asked Yes or No.
  virtual Answer YesNoCancel(std::string_view title, std::string_view text) {
    return Show(Severity::kQuestion, title, text);
  }
};

// Writes each message to stderr. A question cannot be asked without a window,
// so it is answered No: nothing destructive happens unattended.
class StderrSink final : public MessageSink {
 public:
  Answer Show(Severity severity, std::string_view title, std::string_view text) override;
};

}  // namespace sonarch
