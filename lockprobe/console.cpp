/*
 * Prints printf-style text through an exactly sized buffer, flushing after each call, and reads
 * answers one line at a time, upper-cased.
 */
#include "lockprobe/console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace sonarch {

void Console::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // vsnprintf with a null buffer only measures the text, but it uses up its va_list, so the
  // measuring pass gets a copy.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  out_.write(text.data(), static_cast<std::streamsize>(text.size() - 1));
  out_.flush();
}

std::string Console::ReadAnswer() {
  std::string line;
  if (!std::getline(in_, line)) return {};
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line;
}

}  // namespace sonarch
