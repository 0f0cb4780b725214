/*
 * Writes each operator message as one stderr line, answering questions No and everything else OK.
 */
#include "data/startup/message_sink.h"

#include <iostream>

namespace sonarch {

Answer StderrSink::Show(Severity severity, std::string_view title, std::string_view text) {
  std::cerr << title << ": " << text << '\n';
  return severity == Severity::kQuestion ? Answer::kNo : Answer::kOk;
}

}  // namespace sonarch
