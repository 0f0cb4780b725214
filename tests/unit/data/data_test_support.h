#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/startup/message_sink.h"

namespace sonarch {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonarch-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

struct ShownMessage {
  Severity severity;
  std::string title;
  std::string text;
};

// Keeps every message and answers questions with a chosen answer.
class RecordingSink final : public MessageSink {
 public:
  Answer Show(Severity severity, std::string_view title, std::string_view text) override {
    shown.push_back({severity, std::string(title), std::string(text)});
    return severity == Severity::kQuestion ? answer : Answer::kOk;
  }

  std::vector<ShownMessage> shown;
  Answer answer = Answer::kYes;
};

}  // namespace sonarch
