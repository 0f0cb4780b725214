#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace sonarch {

// The terminal LockProbe32 talks through: printf-style output, flushed at
// once so that an operator (or a second copy's launcher) sees each step as it
// happens, and answers read a line at a time.
class Console {
 public:
  Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
  // The next line typed, upper-cased; empty when input has ended, so that a
  // closed terminal reads as "no" rather than looping.
  [[nodiscard]] std::string ReadAnswer();
  [[nodiscard]] bool InputEnded() const { return in_.eof() || in_.fail(); }

 private:
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace sonarch
