#include "data/reference/reference_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace sonarch {
namespace {

bool HoldsNoCase(std::string_view line, std::string_view text) {
  const auto equal = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(line.begin(), line.end(), text.begin(), text.end(), equal) != line.end();
}

// Cuts at a byte count without splitting a UTF-8 character.
void CutLine(std::string& line, size_t most) {
  if (line.size() <= most) return;
  size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80) --end;
  line.resize(end);
}

}  // namespace

std::optional<ReferenceText> ReferenceText::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CutLine(line, kMaxLine);
    lines.push_back(std::move(line));
  }
  if (in.bad()) return std::nullopt;
  return ReferenceText(std::move(lines));
}

std::optional<size_t> ReferenceText::Find(std::string_view text, size_t from) const {
  if (text.empty() || lines_.empty()) return std::nullopt;
  for (size_t n = 0; n < lines_.size(); ++n) {
    const size_t i = (from + n) % lines_.size();
    if (HoldsNoCase(lines_[i], text)) return i;
  }
  return std::nullopt;
}

}  // namespace sonarch
