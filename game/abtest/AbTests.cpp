#include "game/abtest/AbTests.h"

namespace game {

void AbTests::OnCreateEntries() {
  Set<Test>("Se", {"9"});
  Set<Test>("LevelTable", {"32c"});
  Set<Test>("Fart", {"15"});
  Set<Test>("Combo", {"0", "23"});
}

void AbTests::FetchAssigned(const Vexlo::HyperCasual::AbTestValueList& values) {
  // Tests drawn before a test existed fall back to its first declared value.
  SeVersion = values.GetTestGroupIntValue(&entries.At("Se"));
  LevelTable = values.GetTestGroupStringValue(&entries.At("LevelTable"));
  Fart = values.GetTestGroupStringValue(&entries.At("Fart"));
  Combo = values.GetTestGroupIntValue(&entries.At("Combo"));
}

}  // namespace game
