#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/startup/error_catalogue.h"
#include "data/upgrade/upgrade_log.h"

namespace sonarch {

// The file-upgrade messages, numbered 1 to 13 in a category of their own.
// Every one is written to the upgrade log, whether it is shown or not.
class UpgradeMessages {
 public:
  UpgradeMessages(ErrorCatalogue& messages, const UpgradeLog& log)
      : messages_(messages), log_(log) {}

  // Shows message `number` with "%File" and "%Message" filled in; a
  // question's answer is returned. A suppressed question is answered No.
  Answer Show(uint16_t number, std::string_view file, std::string_view message, bool show = true);

  // The text of message `number`, filled in.
  static std::string Text(uint16_t number, std::string_view file, std::string_view message);
  // An operation as messages name it: "UPGRADE" in double quotes.
  static std::string Operation(std::string_view name);

  [[nodiscard]] const UpgradeLog& log() const { return log_; }
  [[nodiscard]] ErrorCatalogue& catalogue() { return messages_; }

 private:
  ErrorCatalogue& messages_;
  const UpgradeLog& log_;
};

}  // namespace sonarch
