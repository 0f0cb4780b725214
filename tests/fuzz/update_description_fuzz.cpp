// The update description downloaded from the maker's site. Whatever the
// text, reading it and judging it against this program's version must not
// crash or take long (the version is matched by a regular expression).

#include <cstdint>

#include "fuzz_input.h"
#include "ui/update/update_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const UpdateDescription description = ParseUpdateDescription(fuzz::Text(data, size));
  const ProductIdentity product{"Veltrane Sonarch", "Beta v2026.1.2.3", 2026};
  const uint16_t verdict = JudgeUpdate(description, product);
  fuzz::Require(verdict == kUpdateAvailable || verdict == kNoUpdateAvailable ||
                verdict == kUpdateUndetermined);
  (void)SplitProductVersion(description.productVersion, 2026);
  (void)VersionFigure(description.versionNumber);
  return 0;
}
