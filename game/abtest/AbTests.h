#pragma once
#include <array>
#include <string>

#include "kit/abtest/AbTestsBase.h"

namespace game {

/// The game's A/B tests and the values this install was assigned.
class AbTests : public Vexlo::HyperCasual::AbTestsBase {
 public:
  /// Member names are the test prefixes, values their slots in the stored list.
  enum class Test { Se = 0, LevelTable = 1, Fart = 3, Combo = 4, Count = 6 };

  void FetchAssigned(const Vexlo::HyperCasual::AbTestValueList& values) override;

  /// Sound-effect variant.
  int SeVersion = 0;
  /// Level table resource under "LevelTables/".
  std::string LevelTable;
  /// Fart cloud template under "PlayerComponents/Farts/".
  std::string Fart;
  /// The HUD shows its combo counter from 23 on.
  int Combo = 0;

 protected:
  void OnCreateEntries() override;

 private:
  friend constexpr auto AbTestEnumMembers(Test) {
    using M = Vexlo::HyperCasual::AbTestEnumMember<Test>;
    return std::array{M{"Se", Test::Se}, M{"LevelTable", Test::LevelTable}, M{"Fart", Test::Fart},
                      M{"Combo", Test::Combo}, M{"Count", Test::Count}};
  }
};

}  // namespace game
