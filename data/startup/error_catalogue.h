#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/startup/message_sink.h"

namespace sonarch {

class DebugLog;

struct ErrorEntry {
  uint16_t number;
  Severity severity;
  std::string_view title;
  std::string_view text;  // may hold "%File" and "%Message"
};

// The numbered operator messages. Every window shows its messages through
// this catalogue by number, never with texts of its own.
class ErrorCatalogue {
 public:
  explicit ErrorCatalogue(MessageSink& sink) : sink_(sink) {}

  // From now on every message shown is also written to `log` (none: not
  // logged); a number missing from the catalogue is logged as an assert.
  void SetLog(const DebugLog* log) { log_ = log; }

  // Shows message `number` with "%File" and "%Message" filled in. For a
  // question the operator's answer is returned; otherwise kOk.
  Answer Show(uint16_t number, std::string_view file = {}, std::string_view message = {});

  // Shows message `number` as a warning answered OK or Cancel, Cancel
  // preselected.
  Answer Confirm(uint16_t number);

  // Shows message `number` with "%File" filled in, answered Abort or Retry,
  // Abort preselected.
  Answer AbortRetry(uint16_t number, std::string_view file = {});

  // Asks message `number` with Yes, No and Cancel, Yes preselected.
  Answer YesNoCancel(uint16_t number);

  // For the few messages that carry their own title and text (file access,
  // value errors); they still reach the operator through the same sink.
  Answer ShowText(Severity severity, std::string_view title, std::string_view text);

  // A failure the operator is not shown in a box, for the messages log.
  void Log(std::string_view line) const;

  // All entries in the order they are handed to the error manager.
  static std::span<const ErrorEntry> Entries();
  // The first entry with this number, or nullptr.
  static const ErrorEntry* Find(uint16_t number);
  // `text` with every "%File" and "%Message" replaced.
  static std::string Fill(std::string_view text, std::string_view file, std::string_view message);

 private:
  Answer Deliver(Severity severity, std::string_view title, std::string_view text,
                 uint16_t number = 0);

  MessageSink& sink_;
  const DebugLog* log_ = nullptr;
};

// Replaces every occurrence of `placeholder` in `text` by `value`.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value);

}  // namespace sonarch
