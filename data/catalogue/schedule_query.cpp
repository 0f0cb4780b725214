#include "data/catalogue/schedule_query.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/catalogue/table_catalogue.h"
#include "data/catalogue/text_encoding.h"

namespace sonarch {
namespace {

char Fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  std::ranges::transform(folded, folded.begin(), Fold);
  return folded;
}

// Stored fields are padded with spaces, and a query's values are compared
// without them; a tab is part of the value.
std::string_view WithoutPadding(std::string_view text) {
  return Trimmed(text, " ");
}

// -1, 0 or 1 as `text` sorts before, with or after the folded `value`.
int CompareFolded(std::string_view text, std::string_view value) {
  const size_t n = std::min(text.size(), value.size());
  for (size_t i = 0; i < n; ++i) {
    const char c = Fold(text[i]);
    if (c != value[i])
      return static_cast<unsigned char>(c) < static_cast<unsigned char>(value[i]) ? -1 : 1;
  }
  if (text.size() == value.size()) return 0;
  return text.size() < value.size() ? -1 : 1;
}

bool ContainsFolded(std::string_view text, std::string_view value) {
  return std::ranges::search(text, value, {}, Fold).begin() != text.end() || value.empty();
}

constexpr std::string_view kKeywords[] = {"and",      "or",     "between", "equals",
                                          "contains", "begins", "with"};

bool NeedsQuotes(std::string_view value) {
  if (value.empty()) return true;
  for (const std::string_view keyword : kKeywords) {
    if (SameIgnoringCase(value, keyword)) return true;
  }
  return value.find_first_of(" \t\"'()<>=") != std::string_view::npos;
}

std::string Quoted(std::string_view value) {
  if (!NeedsQuotes(value)) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string_view ComparisonText(Comparison comparison) {
  switch (comparison) {
    case Comparison::kEquals:
      return "equals";
    case Comparison::kContains:
      return "contains";
    case Comparison::kBeginsWith:
      return "begins with";
    case Comparison::kLess:
      return "<";
    case Comparison::kLessOrEqual:
      return "<=";
    case Comparison::kGreater:
      return ">";
    case Comparison::kGreaterOrEqual:
      return ">=";
    case Comparison::kBetween:
      return "between";
  }
  return {};
}

std::string ConditionText(const QueryCondition& condition) {
  std::string text = Folded(condition.field);
  std::ranges::transform(text, text.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  text.append(" ").append(ComparisonText(condition.comparison)).append(" ");
  text += Quoted(condition.value);
  if (condition.comparison == Comparison::kBetween) text += " and " + Quoted(condition.upTo);
  return text;
}

class QueryParser {
 public:
  explicit QueryParser(std::string_view text) : text_(text) { Advance(); }

  std::variant<ScheduleQuery, QueryError> Run() {
    if (text_.size() > kQueryTextLimit) {
      return Fail(kQueryTextLimit,
                  "a query holds at most " + std::to_string(kQueryTextLimit) + " characters");
    }
    if (token_.kind == Kind::kEnd) return ScheduleQuery();
    if (!Query()) return error_;
    if (token_.kind != Kind::kEnd) {
      return Fail(token_.offset, token_.kind == Kind::kClose ? "this ) closes nothing"
                                                             : "expected AND, OR or the end "
                                                               "(put a value of several words "
                                                               "in quotes)");
    }
    query_.text_ = query_.Write(query_.nodes_.back(), false);
    return std::move(query_);
  }

 private:
  enum class Kind : uint8_t { kWord, kQuoted, kOpen, kClose, kOperator, kEnd, kBad };
  struct Token {
    Kind kind = Kind::kEnd;
    std::string text;
    size_t offset = 0;
  };
  using Node = ScheduleQuery::Node;

  void Advance() {
    size_t at = next_;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) ++at;
    token_ = {Kind::kEnd, {}, at};
    if (at == text_.size()) {
      next_ = at;
      return;
    }
    const char c = text_[at];
    if (c == '(' || c == ')') {
      token_.kind = c == '(' ? Kind::kOpen : Kind::kClose;
      next_ = at + 1;
    } else if (c == '<' || c == '>' || c == '=') {
      token_.kind = Kind::kOperator;
      next_ = at + 1;
      if (c != '=' && next_ < text_.size() && text_[next_] == '=') ++next_;
      token_.text = std::string(text_.substr(at, next_ - at));
    } else if (c == '"' || c == '\'') {
      // A quote inside is written twice.
      size_t i = at + 1;
      for (;;) {
        if (i >= text_.size()) {
          token_.kind = Kind::kBad;
          token_.text = "this quote is not closed";
          next_ = text_.size();
          return;
        }
        if (text_[i] == c) {
          if (i + 1 < text_.size() && text_[i + 1] == c) {
            token_.text += c;
            i += 2;
            continue;
          }
          break;
        }
        token_.text += text_[i++];
      }
      token_.kind = Kind::kQuoted;
      next_ = i + 1;
    } else {
      size_t end = at;
      while (end < text_.size() &&
             std::string_view(" \t()<>=\"'").find(text_[end]) == std::string_view::npos) {
        ++end;
      }
      token_.kind = Kind::kWord;
      token_.text = std::string(text_.substr(at, end - at));
      next_ = end;
    }
  }

  bool IsWord(std::string_view word) const {
    return token_.kind == Kind::kWord && SameIgnoringCase(token_.text, word);
  }

  QueryError Fail(size_t offset, std::string reason) {
    // Positions count characters, not the bytes of their encoding.
    size_t position = 1;
    for (size_t i = 0; i < offset && i < text_.size(); ++i) {
      if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++position;
    }
    error_ = {position, std::move(reason)};
    return error_;
  }

  bool Failed(size_t offset, std::string reason) {
    (void)Fail(offset, std::move(reason));
    return false;
  }

  size_t Add(Node node) {
    query_.nodes_.push_back(std::move(node));
    return query_.nodes_.size() - 1;
  }

  // Parses operands joined by `word` with `operand`; leaves the index of the
  // result in `result`.
  template <typename Operand>
  bool Chain(std::string_view word, Node::Kind kind, Operand operand, size_t& result) {
    if (!(this->*operand)(result)) return false;
    if (!IsWord(word)) return true;
    Node chain;
    chain.kind = kind;
    chain.operands.push_back(result);
    while (IsWord(word)) {
      Advance();
      size_t next = 0;
      if (!(this->*operand)(next)) return false;
      chain.operands.push_back(next);
    }
    result = Add(std::move(chain));
    return true;
  }

  bool Query() {
    size_t root = 0;
    return Query(root);
  }
  bool Query(size_t& result) { return Chain("or", Node::Kind::kOr, &QueryParser::Term, result); }
  bool Term(size_t& result) { return Chain("and", Node::Kind::kAnd, &QueryParser::Factor, result); }

  bool Factor(size_t& result) {
    if (token_.kind == Kind::kOpen) {
      // Each parenthesis is a level of recursion here and when matching.
      if (depth_ == kMaxNesting) {
        return Failed(token_.offset,
                      "parentheses nest at most " + std::to_string(kMaxNesting) + " deep");
      }
      Advance();
      ++depth_;
      const bool parsed = Query(result);
      --depth_;
      if (!parsed) return false;
      if (token_.kind != Kind::kClose) return Failed(token_.offset, "expected )");
      Advance();
      return true;
    }
    return Condition(result);
  }

  bool Condition(size_t& result) {
    if (token_.kind == Kind::kBad) return Failed(token_.offset, token_.text);
    if (token_.kind != Kind::kWord) {
      return Failed(token_.offset, "expected a field name or (");
    }
    const auto field = std::ranges::find_if(kQueryFields, [this](std::string_view name) {
      return SameIgnoringCase(name, token_.text);
    });
    if (field == std::end(kQueryFields)) {
      return Failed(token_.offset, "unknown field " + token_.text +
                                       "; the fields are FREQUENCY, STATIONNAME, "
                                       "STATIONCALLSIGN, PROGRAMTYPE, PROGRAMNAME, TXLOCATION, "
                                       "LONGITUDE, LATITUDE and CIRAFZONE");
    }
    const TableDef& def = CatalogueTable("ILGA");
    Node node;
    node.written.field = std::string(*field);
    node.column = static_cast<size_t>(def.ColumnIndex(*field));
    node.numeric = IsReal(def.columns[node.column].type);
    Advance();

    const size_t comparisonAt = token_.offset;
    if (!ReadComparison(node.written.comparison)) return false;
    const Comparison comparison = node.written.comparison;
    if (node.numeric &&
        (comparison == Comparison::kContains || comparison == Comparison::kBeginsWith)) {
      return Failed(comparisonAt, node.written.field +
                                      " is compared by number: use equals, <, <=, >, >= or "
                                      "between");
    }
    if (!ReadValue(node, node.written.value, node.value, node.number)) return false;
    if (comparison == Comparison::kBetween) {
      if (!IsWord("and")) return Failed(token_.offset, "expected and with the second value");
      Advance();
      if (!ReadValue(node, node.written.upTo, node.upTo, node.numberUpTo)) return false;
      // "between 6200 and 5900" means the same span.
      if (node.numeric ? node.numberUpTo < node.number : node.upTo < node.value) {
        std::swap(node.number, node.numberUpTo);
        std::swap(node.value, node.upTo);
      }
    }
    result = Add(std::move(node));
    return true;
  }

  bool ReadComparison(Comparison& comparison) {
    if (token_.kind == Kind::kOperator) {
      const std::string_view op = token_.text;
      comparison = op == "="    ? Comparison::kEquals
                   : op == "<"  ? Comparison::kLess
                   : op == "<=" ? Comparison::kLessOrEqual
                   : op == ">"  ? Comparison::kGreater
                                : Comparison::kGreaterOrEqual;
      Advance();
      return true;
    }
    if (IsWord("begins")) {
      Advance();
      if (!IsWord("with")) return Failed(token_.offset, "expected with after begins");
      comparison = Comparison::kBeginsWith;
      Advance();
      return true;
    }
    for (const Comparison candidate : kComparisons) {
      if (IsWord(ComparisonText(candidate))) {
        comparison = candidate;
        Advance();
        return true;
      }
    }
    return Failed(token_.offset,
                  "expected a comparison: equals, contains, begins with, <, <=, >, >= or between");
  }

  bool ReadValue(const Node& node, std::string& written, std::string& folded, double& number) {
    if (token_.kind == Kind::kBad) return Failed(token_.offset, token_.text);
    if (token_.kind != Kind::kWord && token_.kind != Kind::kQuoted) {
      return Failed(token_.offset, "expected a value");
    }
    if (node.numeric) {
      const std::optional<double> value = FiniteNumber(WithoutPadding(token_.text));
      if (!value) return Failed(token_.offset, node.written.field + " needs a number");
      number = *value;
    }
    written = token_.text;
    folded = Folded(WithoutPadding(token_.text));
    Advance();
    return true;
  }

  // Deep enough for any query a person writes; a text of parentheses alone
  // would otherwise overflow the stack.
  static constexpr int kMaxNesting = 32;

  std::string_view text_;
  size_t next_ = 0;
  int depth_ = 0;
  Token token_;
  ScheduleQuery query_;
  QueryError error_;
};

std::variant<ScheduleQuery, QueryError> ScheduleQuery::Parse(std::string_view text) {
  return QueryParser(text).Run();
}

bool ScheduleQuery::Matches(const Record& row) const {
  return nodes_.empty() || Matches(nodes_.back(), row);
}

bool ScheduleQuery::Matches(const Node& node, const Record& row) const {
  switch (node.kind) {
    case Node::Kind::kAnd:
      return std::ranges::all_of(node.operands, [&](size_t i) { return Matches(nodes_[i], row); });
    case Node::Kind::kOr:
      return std::ranges::any_of(node.operands, [&](size_t i) { return Matches(nodes_[i], row); });
    case Node::Kind::kCondition:
      break;
  }
  int order = 0;
  int orderUpTo = 0;
  const FieldValue& value = row.Value(node.column);
  if (node.numeric) {
    // Frequencies are kept to two decimals; equal is equal at that precision.
    const auto cents = [](double x) { return std::llround(x * 100); };
    const long long x = cents(std::get<double>(value));
    order = x < cents(node.number) ? -1 : x > cents(node.number) ? 1 : 0;
    orderUpTo = x < cents(node.numberUpTo) ? -1 : x > cents(node.numberUpTo) ? 1 : 0;
  } else {
    const std::string_view text = WithoutPadding(std::get<std::string>(value));
    switch (node.written.comparison) {
      case Comparison::kContains:
        return ContainsFolded(text, node.value);
      case Comparison::kBeginsWith:
        return text.size() >= node.value.size() &&
               CompareFolded(text.substr(0, node.value.size()), node.value) == 0;
      default:
        break;
    }
    order = CompareFolded(text, node.value);
    orderUpTo = CompareFolded(text, node.upTo);
  }
  switch (node.written.comparison) {
    case Comparison::kEquals:
      return order == 0;
    case Comparison::kLess:
      return order < 0;
    case Comparison::kLessOrEqual:
      return order <= 0;
    case Comparison::kGreater:
      return order > 0;
    case Comparison::kGreaterOrEqual:
      return order >= 0;
    case Comparison::kBetween:
      return order >= 0 && orderUpTo <= 0;
    case Comparison::kContains:
    case Comparison::kBeginsWith:
      break;
  }
  return false;
}

std::string ScheduleQuery::Write(const Node& node, bool inAnd) const {
  if (node.kind == Node::Kind::kCondition) return ConditionText(node.written);
  const bool isAnd = node.kind == Node::Kind::kAnd;
  std::string text;
  for (const size_t operand : node.operands) {
    if (!text.empty()) text += isAnd ? " AND " : " OR ";
    text += Write(nodes_[operand], isAnd);
  }
  // AND binds before OR: an OR inside an AND needs its parentheses.
  return inAnd && !isAnd ? "(" + text + ")" : text;
}

}  // namespace sonarch
