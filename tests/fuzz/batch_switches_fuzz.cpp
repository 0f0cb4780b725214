// radio-batch's command line: one switch or value a line. Whatever the
// words, parsing them must not crash, and switches it accepts must turn
// into engine settings at any rate it accepts without an undefined
// conversion (UBSan watches the float-to-integer ones).

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/batch_switches.h"
#include "engine/engine_parameters.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  std::string_view text = fuzz::Text(data, size);
  std::vector<std::string_view> args;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    args.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  const ParsedSwitches parsed = ParseBatchSwitches(args);
  if (!parsed.error.empty()) return 0;
  for (const uint32_t rate : {2000u, 11024u, 48000u}) {
    EngineParameters params;
    ApplyBatchSwitches(parsed.switches, parsed.switches.rate.value_or(rate), params);
  }
  return 0;
}
