/*
 * Tests the developer menu along the path a finger takes: taps on a three-by-three screen grid
 * enter the hidden code, the menu appears under the service's overlay canvas, and taps on its
 * controls act on the service. The fixture builds the kit's scene part from its template and
 * starts it, so a case calls TapCode() before it uses Menu(). The text formats are checked apart
 * from the scene, as plain functions.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFixture.h"
#include "kit/abtest/AbTestEntry.h"
#include "kit/analytics/Analytics.h"
#include "kit/debug/DebugMenuBase.h"
#include "kit/debug/FpsView.h"
#include "kit/debug/HiddenCommand.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/sdk/AnalyticsSdk.h"
#include "kit/sdk/ReviewSdk.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/KitInstall.h"
#include "kit/system/SystemService.h"

namespace {
using namespace uitest;
using namespace Vexlo::HyperCasual;

TEST(DebugMenuTexts, TheirFormats) {
  // The first 22 characters are two lines of 11 each, line feeds included; what follows them is
  // left open.
  EXPECT_EQ(DebugMenuBase::VersionsText("1.2.3", 456).substr(0, 22), "app: 1.2.3\nbuild: 456\n");
  EXPECT_EQ(DebugMenuBase::ResolutionText(1080, 1920, 250), "1080 x 1920 250dpi");
  EXPECT_EQ(DebugMenuBase::ResolutionText(720, 1280, 187.5f), "720 x 1280 187.5dpi");
  // Six slots, whether the record holds fewer or more.
  EXPECT_EQ(DebugMenuBase::TestGroupText({"lt_25", "", "fart_b"}), "0: lt_25\n1: \n2: fart_b\n3: \n4: \n5: \n");
  EXPECT_EQ(DebugMenuBase::TestGroupText({"a", "b", "c", "d", "e", "f", "g"}), "0: a\n1: b\n2: c\n3: d\n4: e\n5: f\n");
}

/// The kit's scene part from its template in a UI scene, started with two
/// A/B tests; the hidden code is the template's.
class DebugMenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    sdk::AnalyticsSdk::Reset();
    // Set after Reset() and before the kit is installed; 1e9 seconds is far longer than a test
    // runs.
    sdk::AnalyticsSdk::settings().dependencyCheckSeconds = 1e9;
    MakeEventSystem();
    InstallKit(engine(), config);
    service = InstantiateSystemService(scene());
    ASSERT_TRUE(service);
    // The entries are numbered 0 and 2. Values are stored by that number, not by place in this
    // list, so slot 1 stays empty in the menu's text. One candidate each makes the drawing
    // certain.
    AbTestsBase::ActiveEntries entries{std::make_shared<AbTestEntry>(0, "lt", std::vector<std::string>{"25"}),
                                       std::make_shared<AbTestEntry>(2, "fart", std::vector<std::string>{"b"})};
    service->ManualStart(nullptr, entries);
    Frames(2);
  }
  // These hold process-wide state, which would otherwise carry over into the next test.
  void TearDown() override {
    DeviceStatus::Reset();
    sdk::AnalyticsSdk::Reset();
    UiTest::TearDown();
  }
  HiddenCommand& Command() { return *scene().FindObjectOfType<HiddenCommand>(); }
  /// The centre of a keypad cell on the screen as resolution control left it.
  static Vector2 Cell(char digit) {
    // Takes '1' to '9' and counts rows from y = 0. For '6' i is 5, so column 2 and row 1: on a 676
    // x 1200 screen that is about (563, 600).
    int i = digit - '1';
    float w = static_cast<float>(Screen::width()) / 3, h = static_cast<float>(Screen::height()) / 3;
    return {w * (0.5f + static_cast<float>(i % 3)), h * (0.5f + static_cast<float>(i / 3))};
  }
  void TapCode() {
    for (char d : Command().password) Tap(Cell(d));
  }
  // Null until the code is first entered, so tests that dereference it call TapCode() first.
  DebugMenuBase* Menu() { return scene().FindObjectOfType<DebugMenuBase>(true); }
  /// The screen centre of a UI object, for tapping it.
  Vector2 CentreOf(Component& c) {
    // Layout must be brought up to date first, or a control that was just shown could be tapped at
    // an old position.
    Canvas::ForceUpdateCanvases();
    Vector3 corners[4];
    c.gameObject().GetComponent<RectTransform>()->GetWorldCorners(corners);
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre: (10, 20) and (110, 60)
    // give (60, 40).
    return Vector2((corners[0] + corners[2]) * 0.5f);
  }
  void TapOn(Component& c) { Tap(CentreOf(c)); }

  KitConfig config;
  SystemService* service = nullptr;
};

TEST_F(DebugMenuTest, TheHiddenCodeOpensTheMenuWithItsTexts) {
  ASSERT_TRUE(service->hiddenCommand);
  EXPECT_FALSE(Menu()) << "the menu does not exist until first opened";
  TapCode();
  DebugMenuBase* menu = Menu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->Visible());
  EXPECT_TRUE(service->canvas->enabled()) << "the overlay canvas shows while the menu does";
  EXPECT_EQ(menu->gameObject().parentObject(), &service->canvasTransform->gameObject());
  // 5 is the length of "app: ".
  EXPECT_EQ(menu->versionsText->text.substr(0, 5 + AppVersion().size()), "app: " + AppVersion());
  EXPECT_NE(menu->versionsText->text.find("\nbuild: " + std::to_string(service->BuildVersion) + "\n"), std::string::npos);
  EXPECT_EQ(menu->resolutionText->text,
            DebugMenuBase::ResolutionText(Screen::width(), Screen::height(), service->ScreenDpi()));
  EXPECT_EQ(menu->testGroupText->text, "0: lt_25\n1: \n2: fart_b\n3: \n4: \n5: \n");
  EXPECT_FALSE(menu->fpsToggle->isOn());
  EXPECT_FALSE(menu->lvMoveToggle->isOn());
  EXPECT_EQ(CountLines(LogLevel::Error), 0);
  EXPECT_EQ(CountLines(LogLevel::Exception), 0);

  TapOn(*menu->closeButton);
  EXPECT_FALSE(menu->Visible());
  // The menu hides at the tap itself; the canvas is given a frame to follow.
  Frames(1);
  EXPECT_FALSE(service->canvas->enabled());
  TapCode();
  EXPECT_EQ(Menu(), menu) << "opened again, the same menu is shown";
  EXPECT_TRUE(menu->Visible());
}

TEST_F(DebugMenuTest, TheTogglesSwitchTheFpsViewAndTheLevelButtons) {
  TapCode();
  DebugMenuBase& menu = *Menu();
  TapOn(*menu.fpsToggle);
  ASSERT_TRUE(service->fpsView);
  EXPECT_TRUE(service->fpsView->Visible());
  auto* view = scene().FindObjectOfType<FpsView>();
  ASSERT_TRUE(view);
  Frames(300);  // the running means settle within a few seconds
  // The two lines are 10 characters each. At 60 frames a second the 300 frames above are five
  // seconds.
  EXPECT_EQ(view->text->Text().substr(0, 20), "AVG: 60.0\nSPK: 60.0\n");
  EXPECT_NE(view->text->Text().find(fmt::format("\n{}x{}(", Screen::width(), Screen::height())), std::string::npos);
  TapOn(*menu.fpsToggle);
  EXPECT_FALSE(service->fpsView->Visible());

  EXPECT_FALSE(service->levelButtonsRoot->activeSelf());
  TapOn(*menu.lvMoveToggle);
  EXPECT_TRUE(service->levelButtonsRoot->activeSelf());
  TapOn(*menu.lvMoveToggle);
  EXPECT_FALSE(service->levelButtonsRoot->activeSelf());
}

TEST_F(DebugMenuTest, TheButtonsReachTheService) {
  TapCode();
  DebugMenuBase& menu = *Menu();
  TapOn(*menu.mediationDebuggerButton);
  EXPECT_TRUE(Logged("Show MediationDebugger"));
  TapOn(*menu.creativeDebuggerButton);
  EXPECT_TRUE(Logged("Show CreativeDebugger"));

  // The reset draws the groups again into a fresh record and blocks later writes.
  service->saveData->testGroupValues[0] = "stale";
  // Emptied so that the text found afterwards must have been written by the reset, with lt_25 back
  // in place of the stale value.
  menu.testGroupText->text.clear();
  TapOn(*menu.resetSaveDataButton);
  EXPECT_TRUE(service->onceSaveDataReseted);
  EXPECT_EQ(menu.testGroupText->text, "0: lt_25\n1: \n2: fart_b\n3: \n4: \n5: \n");
  EXPECT_TRUE(Logged("SaveData has been reseted. REBOOT APPLICATION."));
}

TEST_F(DebugMenuTest, AMenuWithoutSomeControlsStillOpensAndSaysWhatIsMissing) {
  auto& go = scene().CreateGameObject("BareMenu", &service->canvasTransform->gameObject());
  auto& root = scene().CreateGameObject("Root", &go);
  auto& menu = go.AddComponent<DebugMenuBase>();
  // The one part this menu is given. ManualStart() must name the missing controls and still go on
  // to hide the root, which was active when created.
  menu.visibleRoot = Ref<GameObject>(&root);
  menu.ManualStart(*service);
  EXPECT_FALSE(root.activeSelf());
  EXPECT_EQ(CountLines(LogLevel::Error), 7) << "each missing control is named";
  EXPECT_TRUE(Logged("DebugMenuBase: the menu has no fpsToggle"));
  menu.Show();
  EXPECT_TRUE(menu.Visible());
  EXPECT_EQ(CountLines(LogLevel::Exception), 0);
}

}  // namespace
