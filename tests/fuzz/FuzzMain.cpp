#include "tests/fuzz/targets/FuzzTarget.h"

// One libFuzzer binary per target: the build names it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::Target& target = fuzz::Targets().at(FARTGAME_FUZZ_TARGET);
  fuzz::QuietLog();
  target(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
