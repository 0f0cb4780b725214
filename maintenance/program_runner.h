#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sonarch {

// Runs a program found on PATH with exactly these arguments (no shell) and
// gives what it wrote to its standard output, or nothing when it could not
// be started or did not end with exit code 0.
[[nodiscard]] std::optional<std::string> RunForOutput(const std::vector<std::string>& arguments);

// The full path of `program` on PATH, or empty.
[[nodiscard]] std::string FindOnPath(const std::string& program);

}  // namespace sonarch
