#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sonarch {

// The log book browser's rules without its dialogs: which file a log book
// name stands for, when the browser opens it without asking, and the mode a
// new contact is logged in.
class LogbookWindowRules {
 public:
  static constexpr std::string_view kDefaultLogbook = "Default Logbook.ral";

  explicit LogbookWindowRules(std::filesystem::path dataFolder)
      : dataFolder_(std::move(dataFolder)) {}

  // A name without folder lies in the data folder.
  [[nodiscard]] std::filesystem::path Resolved(const std::string& name) const;
  // An existing ".ral" file opens as it is, and so does the default log
  // book, which is made when missing; any other name is asked for.
  [[nodiscard]] bool OpensWithoutAsking(const std::string& name) const;
  // A chosen name gets ".ral" unless it ends in it (in any case).
  [[nodiscard]] static std::string WithExtension(std::string name);
  // The log's mode for a rig's mode: sidebands log as SSB; a data mode is
  // left for the operator, since the rig cannot tell which one is in use.
  [[nodiscard]] static std::string LogMode(std::string_view rigMode);

 private:
  [[nodiscard]] static bool HasExtension(const std::string& name);

  std::filesystem::path dataFolder_;
};

}  // namespace sonarch
