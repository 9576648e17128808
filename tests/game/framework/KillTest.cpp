#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <nlohmann/json.hpp>

#include "game/player/PlayerParametersController.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

constexpr int kStartMoney = 1000000;
constexpr int kUpgradeLevels = 300;
constexpr int kForcePrice = 7, kSpeedPrice = 11, kRangePrice = 13;

/// A player killed at any moment, by the system or by a swipe in the task
/// list, finds each stored record as it was before the last change or after
/// it: a purchase leaves coins and upgrade together, never one without the other.
class KillTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::string entries;
    for (int i = 0; i < kUpgradeLevels; ++i) {
      if (i) entries += ",";
      entries += R"({"addForceValue": 1, "forceSpend": 7, "addSpeedValue": 0, "speedSpend": 11,
                     "addRangeValue": 0, "addSizeValue": {"x": 0, "y": 0}, "rangeSpend": 13})";
    }
    AddAsset("OutGameStates/Kill.json",
             R"({"defaultMoney": 0, "levelAndCoins": [{"count": 0, "value": 0}], "parameterLevelAndParametersList": [)" +
                 entries + "]}");
    AddAsset("LevelTables/Kill.json", R"({"levelsName": ["Tutorial/Level1", "Tutorial/Level2"],
      "playerParameterScriptable": "PlayerParameters/22", "_playerControl": "PlayerControls/PlayerControl19a",
      "isStrengthenFart": true, "controlType": 1, "outGameStates": "OutGameStates/Kill"})");
    run_.levelTable = "Kill";
  }

  bool UntilPause() {
    return RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }) > 0;
  }

  /// The child: buys upgrades and clears levels until it is killed, telling
  /// the parent through `ready` after each purchase.
  [[noreturn]] void BuyAndClearForever(int ready) {
    Start(run_);
    if (!UntilPause()) ::_exit(3);
    Frames(1);
    for (int purchase = 0;; ++purchase) {
      engine::Button* button = purchase % 3 == 0   ? ui().fartForceButton.Get()
                               : purchase % 3 == 1 ? ui().fartIntervalButton.Get()
                                                   : ui().fartRangeButton.Get();
      if (!button || !button->interactable) ::_exit(4);
      button->Press();
      char byte = 1;
      if (::write(ready, &byte, 1) != 1) ::_exit(5);
      if (purchase % 4 == 3) {
        auto flags = HandDrivenFlags(1, 0);
        player().ForceChangeState(PlayerState::Idle);
        flags.first[0]->done = true;
        Frames(1);
        if (!UntilPause()) ::_exit(6);
        Frames(1);
      }
    }
  }

  Run run_;
};

TEST_F(KillTest, KilledDuringPurchasesAndLevelChangesTheStoreIsNeverTorn) {
  // The first launch: stored money to spend, and the character's own force.
  Start(run_);
  ASSERT_TRUE(UntilPause());
  gm().SaveMoney(kStartMoney);
  const float baseForce = player().NormalParameters()->fartForce;
  const std::filesystem::path preferences = engine::Preferences::File();
  Stop();

  std::mt19937 random(16);
  int killedAfterPurchases = 0;
  int lastLevelIndex = 0, lastPurchases = 0;
  for (int round = 0; round < 100; ++round) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      BuyAndClearForever(pipe[1]);
    }
    ::close(pipe[1]);
    // Half the kills land in the start (loading, reading the store), half among purchases.
    pollfd wait{pipe[0], POLLIN, 0};
    if (round % 2 == 1 && ::poll(&wait, 1, 10000) == 1) {
      ::usleep(std::uniform_int_distribution<useconds_t>(0, 1500)(random));
      ++killedAfterPurchases;
    } else {
      ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status) << " in round "
                                     << round;

    engine::Preferences::Open(preferences);
    auto stored = StoredProgress();
    ASSERT_TRUE(stored.is_object()) << "round " << round;
    int force = stored["fartforceLevel"], speed = stored["fartIntervalLevel"], range = stored["fartRangeLevel"];
    int spent = force * kForcePrice + speed * kSpeedPrice + range * kRangePrice;
    ASSERT_EQ(stored["money"].get<int>() + spent, kStartMoney) << "torn purchase in round " << round;
    if (force > 0) {
      ASSERT_FLOAT_EQ(stored["playerParameter"]["fartForce"].get<float>(), baseForce + static_cast<float>(force))
          << "the parameters and the level disagree in round " << round;
    }
    int purchases = force + speed + range;
    EXPECT_GE(purchases, lastPurchases) << "a purchase was lost in round " << round;
    EXPECT_GE(stored["levelIndex"].get<int>(), lastLevelIndex) << "a cleared level was lost in round " << round;
    lastPurchases = purchases;
    lastLevelIndex = stored["levelIndex"];
    if (speed >= kUpgradeLevels - 1) break;
  }
  EXPECT_GT(killedAfterPurchases, 10);
  EXPECT_GT(lastPurchases, 20) << "the kills must land among purchases";
}

}  // namespace
}  // namespace gametest

}  // namespace game
