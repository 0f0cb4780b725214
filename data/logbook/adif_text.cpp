#include "data/logbook/adif_text.h"

#include <algorithm>
#include <charconv>

#include "data/catalogue/text_encoding.h"

namespace sonarch {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

size_t FindTag(std::string_view text, std::string_view tag) {
  const auto found = std::search(text.begin(), text.end(), tag.begin(), tag.end(),
                                 [](char a, char b) { return Upper(a) == Upper(b); });
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// One tag of ADIF text and, for a field, its value; text between tags is
// passed over.
struct Tag {
  enum class Kind { kNone, kCut, kMark, kField, kBadLength };
  Kind kind = Kind::kNone;
  std::string name;  // in capitals
  std::string_view value;
};

Tag NextTag(std::string_view text, size_t& at) {
  const size_t open = text.find('<', at);
  const size_t close = open == std::string_view::npos ? open : text.find('>', open);
  if (close == std::string_view::npos) {
    at = text.size();
    return {};
  }
  const std::string_view tag = text.substr(open + 1, close - open - 1);
  at = close + 1;
  const size_t colon = tag.find(':');
  Tag next;
  next.name = Trimmed(tag.substr(0, colon));
  std::transform(next.name.begin(), next.name.end(), next.name.begin(), Upper);
  if (colon == std::string_view::npos) {
    next.kind = Tag::Kind::kMark;
    return next;
  }
  // "<NAME:length>" or "<NAME:length:type>"; the type says nothing we need.
  std::string_view length = tag.substr(colon + 1);
  length = Trimmed(length.substr(0, length.find(':')));
  size_t bytes = 0;
  const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bytes);
  if (error != std::errc{} || end != length.data() + length.size()) {
    next.kind = Tag::Kind::kBadLength;
    return next;
  }
  if (bytes > text.size() - at) {
    at = text.size();
    next.kind = Tag::Kind::kCut;
    return next;
  }
  next.kind = Tag::Kind::kField;
  next.value = text.substr(at, bytes);
  at += bytes;
  return next;
}

}  // namespace

std::optional<std::string> ReadAdif(std::string_view text, AdifDocument& document) {
  document = {};
  size_t at = 0;
  const size_t header = FindTag(text, "<EOH>");
  const bool hasHeader = header != std::string_view::npos;
  if (hasHeader) at = header + 5;

  AdifRecord record;
  size_t fieldsSeen = 0;  // of the last record: the next one likely has as many
  std::string problem;    // why the record being read is broken, if it is
  bool sawEnd = false;
  const auto broken = [&document](const std::string& why) {
    if (document.broken++ == 0) document.firstProblem = why;
  };
  for (;;) {
    Tag tag = NextTag(text, at);
    if (tag.kind == Tag::Kind::kNone || tag.kind == Tag::Kind::kCut) {
      if (!record.empty() || !problem.empty() || tag.kind == Tag::Kind::kCut) {
        broken("the last record is cut short");
      }
      break;
    }
    if (tag.kind == Tag::Kind::kMark) {
      if (tag.name != "EOR") continue;  // no field: passed over like text between fields
      sawEnd = true;
      if (!problem.empty()) {
        broken(problem);
      } else if (!record.empty()) {
        fieldsSeen = record.size();
        document.records.push_back(std::move(record));
      }
      record.clear();
      record.reserve(fieldsSeen);
      problem.clear();
    } else if (tag.kind == Tag::Kind::kBadLength) {
      if (problem.empty()) problem = "the field " + tag.name + " has no valid length";
    } else {
      record.push_back({std::move(tag.name), std::string(tag.value)});
    }
  }
  if (!hasHeader && !sawEnd) return "it holds no ADIF header and no record";
  return std::nullopt;
}

AdifRecord AdifFields(std::string_view text) {
  AdifRecord record;
  for (size_t at = 0; at < text.size();) {
    Tag tag = NextTag(text, at);
    if (tag.kind == Tag::Kind::kField)
      record.push_back({std::move(tag.name), std::string(tag.value)});
  }
  return record;
}

void AppendAdifField(std::string& out, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  char length[24];
  const char* const lengthEnd = std::to_chars(length, length + sizeof length, value.size()).ptr;
  out += '<';
  out += name;
  out += ':';
  out.append(length, static_cast<size_t>(lengthEnd - length));
  out += '>';
  out += value;
  out += ' ';
}

std::string_view AdifValue(const AdifRecord& record, std::string_view name) {
  for (const AdifField& field : record) {
    if (field.name == name) return field.value;
  }
  return {};
}

}  // namespace sonarch
