/*
 * Builds a reward button in a test scene and checks how it looks and when it fires. The fixture
 * puts the button and its base image on one root object, with the movie icon, the spinner and the
 * label as children, and records fired ids in a vector. A test starts the button, feeds it ad
 * readiness through ManualUpdate, then reads colours and flags or sends pointer events by hand.
 * Colours and the loading state are checked after an update, since that is where readiness comes
 * in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/events/EventData.h"
#include "kit/ads/RewardButton.h"
#include "kit/sound/SoundManager.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

const engine::Color kBase{0.2f, 0.6f, 1.0f, 1.0f};
const engine::Color kIcon{1.0f, 0.9f, 0.1f, 1.0f};
const engine::Color kTint{0.4f, 0.4f, 0.4f, 1.0f};

class RewardButtonTest : public testsupport::EngineTest {
 protected:
  // The three image colours are set before the button is added and started, so the button can pick
  // them up as its originals on start.
  void SetUp() override {
    EngineTest::SetUp();
    auto& root = scene().CreateGameObject("Reward");
    auto image = [&](const char* name) {
      auto& go = scene().CreateGameObject(name, &root);
      return &go.AddComponent<engine::Image>();
    };
    base = &root.AddComponent<engine::Image>();
    base->color = kBase;
    icon = image("Movie");
    icon->color = kIcon;
    spinner = image("Loading");
    label = &scene().CreateGameObject("Label", &root).AddComponent<engine::Text>();
    label->text = "Watch";
    button = &root.AddComponent<RewardButton>();
    button->baseImage = engine::Ref<engine::Image>(*base);
    button->movieIcon = engine::Ref<engine::Image>(*icon);
    button->loadingIcon = engine::Ref<engine::Image>(*spinner);
    button->text = engine::Ref<engine::Text>(*label);
    button->inactiveColorTint = kTint;
  }
  // Starts with id 7 and no sound manager. The callback writes to this fixture, so it must not run
  // after the fixture is gone.
  void Start(bool free, std::string textOverride = {}) {
    button->ManualStart([this](int id) { fired.push_back(id); }, free, textOverride, 7, nullptr);
  }
  engine::PointerEventData Event() { return engine::PointerEventData(nullptr); }
  // Reads the active flag of the spinner's own object, so hiding by a colour or an enabled flag
  // would not count.
  bool SpinnerShown() const { return spinner->gameObject().activeSelf(); }

  // Borrowed pointers to components that live on scene objects; they are filled in by SetUp.
  engine::Image *base = nullptr, *icon = nullptr, *spinner = nullptr;
  engine::Text* label = nullptr;
  RewardButton* button = nullptr;
  std::vector<int> fired;
};

// free and ready are the inputs; loading, spinner and tinted are what one update must make of
// them.
struct DisplayCase {
  const char* name;
  bool free, ready;
  bool loading, spinner, tinted;
};
// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface
// instead of a second Test base.
class RewardButtonDisplay : public RewardButtonTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(RewardButtonDisplay, ShowsWhetherTheOfferCanBeTaken) {
  const DisplayCase& c = GetParam();
  Start(c.free);
  button->ManualUpdate(c.ready, 1.0f / 60);
  EXPECT_EQ(button->loading, c.loading);
  EXPECT_EQ(SpinnerShown(), c.spinner);
  EXPECT_EQ(base->color, c.tinted ? kTint : kBase);
  auto e = Event();
  button->OnPointerDown(e);
  EXPECT_EQ(fired.size(), c.loading ? 0u : 1u) << "a loading button does not fire";
}

// Just one of the four combinations loads: not free and no ad. A free offer never waits for an ad.
INSTANTIATE_TEST_SUITE_P(Cases, RewardButtonDisplay,
                         ::testing::Values(DisplayCase{"NoAdYet", false, false, true, true, true},
                                           DisplayCase{"AdReady", false, true, false, false, false},
                                           DisplayCase{"FreeWithoutAd", true, false, false, false, false},
                                           DisplayCase{"FreeWithAd", true, true, false, false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RewardButtonTest, ColoursComeBackOnceTheAdIsReady) {
  Start(false);
  button->ManualUpdate(false, 0.1f);
  // The tint replaces the colour and is not multiplied in: the icon's 1.0, 0.9, 0.1 becomes
  // exactly 0.4, 0.4, 0.4.
  EXPECT_EQ(icon->color, kTint);
  button->ManualUpdate(true, 0.1f);
  EXPECT_EQ(icon->color, kIcon);
  EXPECT_EQ(base->color, kBase);
  EXPECT_FALSE(SpinnerShown());
}

TEST_F(RewardButtonTest, TheSpinnerTurnsOnceASecond) {
  Start(false);
  // 15 steps of 1/60 s make a quarter of a second, so a full turn per second has reached 90
  // degrees.
  for (int i = 0; i < 15; ++i) button->ManualUpdate(false, 1.0f / 60);
  const engine::Vector3 euler = spinner->transform().localEulerAngles();
  // Adding 360 before fmod maps an equal negative angle such as -270 to 90. A quarter turn the
  // other way gives 270 and fails.
  EXPECT_NEAR(std::fmod(euler.z + 360.0f, 360.0f), 90.0f, 0.5f);
  EXPECT_NEAR(euler.x, 0, 1e-3);
  EXPECT_NEAR(euler.y, 0, 1e-3);
}

// Locked here means not free, even with an ad ready: the base takes the tint while the movie icon
// keeps its own colour.
TEST_F(RewardButtonTest, LockedTintWhileTheMovieIconShows) {
  button->useInactiveColorWhenLocked = true;
  Start(false);
  button->ManualUpdate(true, 0.1f);
  EXPECT_EQ(base->color, kTint);
  EXPECT_EQ(icon->color, kIcon);
  button->ToFree();
  EXPECT_TRUE(button->Free());
  // The base colour is checked after another update, not straight after ToFree.
  button->ManualUpdate(true, 0.1f);
  EXPECT_EQ(base->color, kBase);
}

TEST_F(RewardButtonTest, StartKeepsIdTextAndColours) {
  Start(false, "Free coins!");
  EXPECT_EQ(label->text, "Free coins!");
  EXPECT_EQ(button->Id(), 7);
  EXPECT_FALSE(button->Pressed());
  EXPECT_EQ(button->originalBaseColor, kBase);
  EXPECT_EQ(button->originalMovieIconColor, kIcon);
  // The label holds the first start's override by now, so keeping it differs from going back to
  // "Watch".
  Start(false, "");
  EXPECT_EQ(label->text, "Free coins!") << "an empty override keeps the label";
}

TEST_F(RewardButtonTest, FiresWithItsIdOnPressUnlessClicksAreUsed) {
  Start(true);
  auto e = Event();
  button->OnPointerDown(e);
  // Without EnableClick the press has already fired, and the click that follows must not add a
  // second id.
  button->OnPointerClick(e);
  EXPECT_EQ(fired, std::vector<int>{7});

  std::vector<std::string> drags;
  // EnableClick moves firing from press to click and also passes on the drag events, which are
  // logged here in order.
  button->EnableClick([&](engine::PointerEventData&) { drags.push_back("begin"); },
                      [&](engine::PointerEventData&) { drags.push_back("end"); });
  button->OnPointerDown(e);
  EXPECT_EQ(fired.size(), 1u) << "with clicks, a press alone does not fire";
  button->OnBeginDrag(e);
  button->OnPointerClick(e);
  EXPECT_EQ(fired.size(), 1u) << "no click fires during a drag";
  button->OnEndDrag(e);
  button->OnPointerClick(e);
  EXPECT_EQ(fired, (std::vector<int>{7, 7}));
  EXPECT_EQ(drags, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(RewardButtonTest, AnInactiveButtonDoesNotFire) {
  Start(true);
  button->gameObject().SetActive(false);
  auto e = Event();
  button->OnPointerDown(e);
  EXPECT_TRUE(fired.empty());
}

TEST_F(RewardButtonTest, FiringPlaysItsSound) {
  auto& sounds = scene().CreateGameObject("Sound").AddComponent<Vexlo::SoundManager>();
  sounds.assetRootPath = "Sounds";
  sounds.ManualStart();
  button->soundName = "button";
  button->ManualStart([this](int id) { fired.push_back(id); }, true, "", 3, &sounds);
  auto e = Event();
  button->OnPointerDown(e);
  EXPECT_EQ(fired, std::vector<int>{3});
  int busy = 0;
  // && binds tighter than +=, so each channel adds 1 if it is busy with this clip and 0 otherwise.
  // Exactly one channel may play it.
  for (auto& channel : sounds.seChannels()) busy += channel->Busy() && channel->ClipName() == "button";
  EXPECT_EQ(busy, 1);
}

}  // namespace
