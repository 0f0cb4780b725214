#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/catalogue/record.h"

namespace sonarch {

// The schedule fields a query may name, as the catalogue names them.
inline constexpr std::string_view kQueryFields[] = {"FREQUENCY",   "STATIONNAME", "STATIONCALLSIGN",
                                                    "PROGRAMTYPE", "PROGRAMNAME", "TXLOCATION",
                                                    "LONGITUDE",   "LATITUDE",    "CIRAFZONE"};

// The longest query text a saved query can hold.
inline constexpr size_t kQueryTextLimit = 8192;

enum class Comparison : uint8_t {
  kEquals,
  kContains,
  kBeginsWith,
  kLess,
  kLessOrEqual,
  kGreater,
  kGreaterOrEqual,
  kBetween,
};

inline constexpr Comparison kComparisons[] = {Comparison::kEquals,         Comparison::kContains,
                                              Comparison::kBeginsWith,     Comparison::kLess,
                                              Comparison::kLessOrEqual,    Comparison::kGreater,
                                              Comparison::kGreaterOrEqual, Comparison::kBetween};

// How the query text writes a comparison: "equals", "begins with", "<=" ...
std::string_view ComparisonText(Comparison comparison);

// One condition as the operator builds it; `upTo` is the second value of
// "between".
struct QueryCondition {
  std::string field;
  Comparison comparison = Comparison::kEquals;
  std::string value;
  std::string upTo;
};

// The condition as query text, each value quoted where it has to be.
std::string ConditionText(const QueryCondition& condition);

// Why a text is no query: the character (counted from 1) where reading
// stopped, and what was wanted there.
struct QueryError {
  size_t position = 0;
  std::string reason;
};

// A read-only filter on schedule rows, read from the operator's text by its
// own small grammar:
//
//   query      = term { OR term }
//   term       = factor { AND factor }
//   factor     = "(" query ")" | condition
//   condition  = field comparison value [ AND value ]   (the second for between)
//
// Words are compared without regard to case, text fields too. The text is
// never handed on to a database or an interpreter: it only builds the
// condition tree that Matches walks.
class ScheduleQuery {
 public:
  // The query that matches every row.
  ScheduleQuery() = default;

  // An empty or blank text gives the query that matches every row.
  static std::variant<ScheduleQuery, QueryError> Parse(std::string_view text);

  [[nodiscard]] bool MatchesAll() const { return nodes_.empty(); }
  [[nodiscard]] bool Matches(const Record& row) const;
  // The query written out again: keywords in capitals, values quoted where
  // needed, parentheses only where the grouping needs them.
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  friend class QueryParser;
  struct Node {
    enum class Kind : uint8_t { kCondition, kAnd, kOr } kind = Kind::kCondition;
    // A condition: as written, and ready to compare.
    QueryCondition written;
    size_t column = 0;
    bool numeric = false;
    std::string value;  // text values in lower case
    std::string upTo;
    double number = 0;
    double numberUpTo = 0;
    // AND and OR: the indices of their operands in nodes_.
    std::vector<size_t> operands;
  };

  [[nodiscard]] bool Matches(const Node& node, const Record& row) const;
  [[nodiscard]] std::string Write(const Node& node, bool inAnd) const;

  std::vector<Node> nodes_;  // the root is the last
  std::string text_;
};

}  // namespace sonarch
