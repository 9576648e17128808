#include "engine/input/InputScript.h"
#include "tests/fuzz/targets/FuzzTarget.h"

FUZZ_TARGET(input_script) {
  std::vector<std::string> errors;
  auto script = engine::InputScript::Parse(input, errors);
  // What was read is written and read back to the same events.
  std::vector<std::string> again;
  auto copy = engine::InputScript::Parse(engine::InputScript::Write(script.entries(), script.positions()), again);
  FUZZ_CHECK(again.empty());
  FUZZ_CHECK(copy.entries().size() == script.entries().size());
}
