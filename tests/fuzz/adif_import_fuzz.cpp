// radio-batch --import-adif and --export-adif on a real log book file.
// Whatever the ADIF, the import must not crash; what it added must come
// out of the export again as ADIF that reads back whole.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/batch_adif.h"
#include "data/logbook/adif_contacts.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonarch;
  const auto in = fuzz::InputFile("in.adi", data, size);
  const auto log = fuzz::FreshPath("log.tps");
  if (ImportAdifFile(log, in) != 0) return 0;
  const auto out = fuzz::FreshPath("out.adi");
  fuzz::Require(ExportAdifFile(log, out) == 0);
  std::ifstream file(out, std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(file)), {});
  AdifDocument document;
  fuzz::Require(!ReadAdif(exported, document) && document.broken == 0);
  return 0;
}
