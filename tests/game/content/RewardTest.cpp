/*
 * Covers what a player earns: coins released by knocked-out rivals, coins that home in on the
 * player, and the burger pick-up. In the coin release tests a CoinGenerator holds pairs of rival
 * and hidden coin; DoFartBehavior downs the rival and the next ManualFixedUpdate, called by hand,
 * decides by game state whether the coin shows and whether it is paid. The homing test lets the
 * engine run instead, and the burger tests call the item's methods directly.
 */
#include "game/content/Coins.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/FeverTimeItem.h"
#include "game/content/LevelObjectFixture.h"

namespace game {

using contenttest::LevelObjectTest;

namespace {

class RewardTest : public LevelObjectTest {
 protected:
  // Unlike the rival of the knock-out tests, this one is already started, has no sick effect, and
  // its force body is a child one unit above the root.
  FartDieBehavior& MakeRival(engine::Vector3 at) {
    auto& root = Object("Rival", at);
    auto& die = root.AddComponent<FartDieBehavior>();
    die._addForceRigidbody = &BodyObject("Chest", at + engine::Vector3(0, 1, 0), &root);
    die.ManualStart();
    return die;
  }
  // The coin starts inactive, so an active one later was released by the generator. A kinematic
  // body is how the tests below recognise a coin that has been taken.
  engine::Rigidbody& MakeCoin() {
    auto& coin = Object("Coin");
    auto& body = Body(coin);
    coin.SetActive(false);
    return body;
  }
};

// Two of three pairs fall due in the same pass, which would catch a loop that skips a neighbour
// when it removes a pair. The third rival is still standing, so its coin stays hidden and one pair
// is left.
TEST_F(RewardTest, TwoRivalsKnockedOutInOneStepBothReleaseTheirCoins) {
  auto& generator = Object("Coins").AddComponent<CoinGenerator>();
  FartDieBehavior& a = MakeRival({-2, 0, 0});
  FartDieBehavior& b = MakeRival({2, 0, 0});
  FartDieBehavior& c = MakeRival({5, 0, 0});
  engine::Rigidbody& coinA = MakeCoin();
  engine::Rigidbody& coinB = MakeCoin();
  engine::Rigidbody& coinC = MakeCoin();
  generator.AddPair(&a, &coinA);
  generator.AddPair(&b, &coinB);
  generator.AddPair(&c, &coinC);
  a.DoFartBehavior({-3, 1, 0});
  b.DoFartBehavior({3, 1, 0});
  generator.ManualFixedUpdate();
  EXPECT_TRUE(coinA.gameObject().activeSelf());
  EXPECT_TRUE(coinB.gameObject().activeSelf());
  EXPECT_FALSE(coinC.gameObject().activeSelf());
  EXPECT_EQ(generator.pairCount(), 1u);
  // Shown at the rival's body, thrown up.
  EXPECT_NEAR(coinB.position().x, b._addForceRigidbody->position().x + generator.adjustPosition.x, 1e-4f);
  // No physics step has run since the release, so an upward speed here was given by the generator
  // itself.
  EXPECT_GT(coinB.velocity().y, 0.0f);
}

TEST_F(RewardTest, ALostLevelKeepsItsCoinsHidden) {
  auto& generator = Object("Coins").AddComponent<CoinGenerator>();
  FartDieBehavior& a = MakeRival({-2, 0, 0});
  engine::Rigidbody& coin = MakeCoin();
  generator.AddPair(&a, &coin);
  a.DoFartBehavior({-3, 1, 0});
  // Play ends between the knock-out and the generator's pass. The pair is then neither released
  // nor dropped, which is why the count stays at 1.
  gameState = GameManager::GameState::GameOver;
  generator.ManualFixedUpdate();
  EXPECT_FALSE(coin.gameObject().activeSelf());
  EXPECT_EQ(generator.pairCount(), 1u);
}

// Play is over before the player could reach the coin of the knock-out that
// wins the level, so that coin is taken as it shows.
TEST_F(RewardTest, TheKnockOutThatWinsTheLevelPaysItsCoinAtOnce) {
  auto& generator = Object("Coins").AddComponent<CoinGenerator>();
  FartDieBehavior& a = MakeRival({-2, 0, 0});
  engine::Rigidbody& coin = MakeCoin();
  auto& detector = coin.gameObject().AddComponent<CoinCollisionDetector>();
  // The detector is wired by hand here, as nothing else in the test tells it which body to use.
  detector.myRigidbody = &coin;
  generator.AddPair(&a, &coin);
  a.DoFartBehavior({-3, 1, 0});
  gameState = GameManager::GameState::Complete;
  generator.ManualFixedUpdate();
  EXPECT_TRUE(coin.gameObject().activeSelf()) << "it shows where the rival went down";
  EXPECT_TRUE(coin.isKinematic) << "taken";
  EXPECT_EQ(generator.pairCount(), 0u);
}

// In the game the rival goes down in a physics step and the frame's judgement
// then ends play: the coin shown in that step is paid at the next one, while
// one shown frames before the win is left to the player.
TEST_F(RewardTest, TheCoinShownJustBeforeTheWinIsPaidOneShownEarlierIsNot) {
  auto& generator = Object("Coins").AddComponent<CoinGenerator>();
  auto coinOf = [&](FartDieBehavior& rival) -> engine::Rigidbody& {
    engine::Rigidbody& coin = MakeCoin();
    auto& detector = coin.gameObject().AddComponent<CoinCollisionDetector>();
    detector.myRigidbody = &coin;
    generator.AddPair(&rival, &coin);
    return coin;
  };
  FartDieBehavior& early = MakeRival({-2, 0, 0});
  FartDieBehavior& last = MakeRival({2, 0, 0});
  engine::Rigidbody& earlyCoin = coinOf(early);
  engine::Rigidbody& lastCoin = coinOf(last);
  early.DoFartBehavior({-3, 1, 0});
  generator.ManualFixedUpdate();
  // Puts time between the two coins: at the last pass the early coin has been out for four frames,
  // about 0.067 s, and the other for one, about 0.017 s.
  Frames(3);
  last.DoFartBehavior({3, 1, 0});
  generator.ManualFixedUpdate();
  EXPECT_FALSE(lastCoin.isKinematic) << "still in play";
  gameState = GameManager::GameState::Complete;
  // The win is set after the last coin was released, so the payment has to come from the following
  // pass, once this frame has gone by.
  Frames(1);
  generator.ManualFixedUpdate();
  EXPECT_TRUE(lastCoin.isKinematic) << "the winning knock-out's coin is taken";
  EXPECT_FALSE(earlyCoin.isKinematic) << "a coin the player left lying stays unpaid";
}

/// A released coin whose player is five units away.
struct HomingCase {
  const char* name;
  float homingSpeed;
  bool taken;
};
class CoinHomingTest : public RewardTest, public ::testing::WithParamInterface<HomingCase> {};

TEST_P(CoinHomingTest, AHomingCoinFliesToThePlayersChestAndIsTakenThereAPlainOneStays) {
  MakePlayer({5, 0, 0});
  auto& coin = Object("Coin", {0, 1, 0});
  engine::Rigidbody& body = Body(coin);
  auto& detector = coin.AddComponent<CoinCollisionDetector>();
  detector.myRigidbody = &body;
  detector.coinCollider = coin.GetComponent<engine::SphereCollider>();
  detector.homingSpeed = GetParam().homingSpeed;
  Seconds(2);
  EXPECT_EQ(body.isKinematic, GetParam().taken) << "the player's touch takes the coin";
  if (GetParam().taken) {
    // Coin and chest are spheres of radius 0.15 and touch with centres 0.3 apart, so against a
    // chest at rest the coin stops near x = 4.7. The limit of 4.5 leaves room for the player being
    // moved.
    EXPECT_GT(body.position().x, 4.5f) << "it stopped where it met the chest, which started at x = 5";
  } else {
    // The body has neither gravity nor drag, so without homing nothing moves it from where it was
    // placed.
    EXPECT_NEAR(body.position().x, 0, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Coins, CoinHomingTest,
                         ::testing::Values(HomingCase{"Homing", 12, true}, HomingCase{"Plain", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class FeverItemTest : public RewardTest {
 protected:
  // Builds a complete item with one parameter set per given version, in the given order. The move
  // speed equals the version number, so a test can tell from the speed which set was picked.
  FeverTimeItem& MakeItem(std::vector<int> versions) {
    auto& root = Object("Hamburger", {0, 1, 0});
    auto& trigger = root.AddComponent<engine::SphereCollider>();
    trigger.isTrigger = true;
    auto& item = root.AddComponent<FeverTimeItem>();
    item._collider = &trigger;
    item.itemTransform = &Object("Burger", {0, 1, 0}, &root).transform();
    item.sparkleEffect = &Object("Sparkle", {0, 1, 0}, &root).AddComponent<engine::ParticleSystem>();
    item.getEffect = &Object("Get", {0, 1, 0}, &root).AddComponent<engine::ParticleSystem>();
    for (int v : versions) {
      GetHamburgerParameters p;
      p.version = v;
      p.moveSpeed = static_cast<float>(v);
      item.getHamburgerParameters.push_back(p);
    }
    return item;
  }
};

TEST_F(FeverItemTest, PickUpUsesTheFirstVersionEightSet) {
  FeverTimeItem& item = MakeItem({3, 8, 8});
  // Both sets of version 8 would otherwise have speed 8; with 99 on the second, reading 8 proves
  // that the first match wins.
  item.getHamburgerParameters[2].moveSpeed = 99;
  item.DoGetItemBehavior();
  ASSERT_TRUE(item.activeGetHamburgerParameters.has_value());
  EXPECT_EQ(item.activeGetHamburgerParameters->moveSpeed, 8.0f);
  EXPECT_FALSE(item._collider->enabled());
  EXPECT_FALSE(item.itemTransform->gameObject().activeSelf());
  EXPECT_FALSE(item.sparkleEffect->gameObject().activeSelf());
  EXPECT_TRUE(item.getEffect->isPlaying());
}

TEST_F(FeverItemTest, WithoutVersionEightItStaysVisibleButInert) {
  FeverTimeItem& item = MakeItem({3, 7});
  item.DoGetItemBehavior();
  EXPECT_FALSE(item.activeGetHamburgerParameters.has_value());
  EXPECT_TRUE(Logged("GetHamburgerParameters is null"));
  EXPECT_TRUE(item.itemTransform->gameObject().activeSelf());
  // The collider is switched off even when no set was found, so the burger stays in view but
  // cannot be picked up again.
  EXPECT_FALSE(item._collider->enabled());
}

TEST_F(FeverItemTest, InitKeepsOnlyTheBurgerTheLevelAsksFor) {
  FeverTimeItem& kept = MakeItem({8});
  kept.Init(true, std::string("Hamburger"));
  EXPECT_TRUE(kept.gameObject().activeSelf());
  FeverTimeItem& other = MakeItem({8});
  other.Init(true, std::string("Cheeseburger"));
  EXPECT_FALSE(other.gameObject().activeSelf());
  FeverTimeItem& unset = MakeItem({8});
  // The name matches here, so it is the false flag alone that hides the item.
  unset.Init(false, std::string("Hamburger"));
  EXPECT_FALSE(unset.gameObject().activeSelf());
}

TEST_F(FeverItemTest, OutlineCyclesRedGreenBlueThenBlack) {
  FeverTimeItem& item = MakeItem({8});
  item.changeOutlineColorLimit = 0.9f;
  std::vector<char> phases;
  char last = 0;
  // Gives up after 400 advances of 0.05, 20 in total, so a colour that never changes fails the
  // size check below instead of hanging the test.
  for (int i = 0; i < 400; ++i) {
    item.AdvanceOutlineColor(0.05f);
    const engine::Color& c = item.outLineColor;
    // Reduces a colour to its strongest channel, ties going to red and then green, and to 'k' when
    // the channels sum to zero: (0.2, 0.8, 0.3) becomes 'g'. Repeats are dropped below, so the
    // list holds changes of phase, not samples.
    char phase = c.r + c.g + c.b == 0 ? 'k' : (c.r >= c.g && c.r >= c.b ? 'r' : (c.g >= c.b ? 'g' : 'b'));
    if (phase != last) phases.push_back(phase);
    last = phase;
    if (phases.size() >= 5) break;
  }
  ASSERT_GE(phases.size(), 4u);
  EXPECT_EQ(std::string(phases.begin(), phases.begin() + 4), "rgbk");
}

}  // namespace

}  // namespace game
