#pragma once

#include <filesystem>

namespace sonarch {

// radio-batch --import-adif LOG IN.adi: adds the contacts of IN.adi to the
// log book file LOG (made when missing) by the log book window's rules, in
// one transaction, and prints how many were added, skipped as duplicates
// and refused. Returns the exit code; on failure the log book is as before.
int ImportAdifFile(const std::filesystem::path& log, const std::filesystem::path& in);

// radio-batch --export-adif LOG OUT.adi: writes every contact of the log
// book file LOG (made when missing) to OUT.adi in call-sign order. OUT.adi
// is put in place only when whole. Returns the exit code.
int ExportAdifFile(const std::filesystem::path& log, const std::filesystem::path& out);

}  // namespace sonarch
