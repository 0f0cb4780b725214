#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonarch {

// The text files the reference viewers show, in the data folder.
inline constexpr std::string_view kProsignsFile = "CW Prosigns.txt";
inline constexpr std::string_view kQnSignalsFile = "QN Signals.txt";
inline constexpr std::string_view kRstFile = "RST System.txt";

// The lines of a viewer's text, each cut at kMaxLine characters; nullopt
// when the file cannot be opened.
class ReferenceText {
 public:
  static constexpr size_t kMaxLine = 255;

  static std::optional<ReferenceText> Read(const std::filesystem::path& file);
  explicit ReferenceText(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
  // The first line at or after `from` that holds `text`, compared without
  // regard to case; the search wraps round to the top once.
  [[nodiscard]] std::optional<size_t> Find(std::string_view text, size_t from) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace sonarch
