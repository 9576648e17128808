#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/framework/SettingsPanel.h"
#include "kit/ads/AdService.h"
#include "kit/debug/DebugMenuBase.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/review/StoreReview.h"
#include "kit/sdk/ReviewSdk.h"
#include "kit/sdk/AdMediationSdk.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

using engine::Vector2;
using Vexlo::HyperCasual::AdMediationSdk;

struct ScreenCase {
  int width, height;
  float dpi;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " at " << c.dpi << " dpi"; }

struct Box {
  Vector2 lo{1e9f}, hi{-1e9f};
  bool empty() const { return hi.x < lo.x; }
  bool Overlaps(const Box& o) const {
    // A pixel of anti-aliased edge is no overlap.
    return lo.x < o.hi.x - 1 && o.lo.x < hi.x - 1 && lo.y < o.hi.y - 1 && o.lo.y < hi.y - 1;
  }
  std::string Text() const { return fmt::format("({:.0f}, {:.0f})-({:.0f}, {:.0f})", lo.x, lo.y, hi.x, hi.y); }
};

/// One thing a canvas draws this frame: what it shows on the screen.
struct Drawn {
  engine::Graphic* graphic;
  engine::Canvas* canvas;
  Box ink;
};

/// The screen as the canvases would draw it now: every visible graphic with
/// the box of its quads (a text's glyphs, not its rectangle), and every
/// button, seen or clear, with the rectangle that takes its taps.
std::vector<Drawn> DrawnNow() {
  std::vector<Drawn> out;
  for (engine::Canvas* canvas : engine::Canvas::SortedRootCanvases()) {
    for (const engine::CanvasEntry& entry : canvas->Rebuild()) {
      engine::Graphic* g = entry.graphic;
      if (entry.alpha < 0.01f) continue;
      if (g->GetComponent<engine::Button>() && g->raycastTarget) {
        engine::Vector3 corners[4];
        entry.rectTransform->GetWorldCorners(corners);
        out.push_back({g, canvas, Box{Vector2(corners[0]), Vector2(corners[2])}});
        continue;
      }
      if (g->color.a * g->tint().a < 0.01f) continue;
      engine::UiMesh mesh;
      g->PopulateMesh(mesh);
      Box ink;
      for (const engine::UiMeshQuad& quad : mesh.quads) {
        if (quad.color.a < 0.01f) continue;
        for (Vector2 corner : quad.corners) {
          Vector2 at(g->transform().TransformPoint(engine::Vector3(corner, 0)));
          ink.lo = glm::min(ink.lo, at);
          ink.hi = glm::max(ink.hi, at);
        }
      }
      if (!ink.empty()) out.push_back({g, canvas, ink});
    }
  }
  return out;
}

engine::Button* ButtonOf(engine::Graphic& g) { return g.GetComponentInParent<engine::Button>(); }

/// Everything the HUD and the kit put over the game must fit the screen and
/// stay tappable: whole on the screen, buttons apart and (for players) at
/// least a finger wide, and no text over another text or a button it is not part of.
std::vector<std::string> LayoutFaults(const std::string& moment, bool forPlayers = true) {
  std::vector<std::string> faults;
  Vector2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  // 48 device-independent pixels, in the pixels the game renders.
  float finger = 48.0f * engine::Screen::dpi() / 160.0f * screen.x / static_cast<float>(engine::Screen::nativeWidth());
  std::vector<Drawn> drawn = DrawnNow();
  auto name = [](const Drawn& d) { return d.graphic->gameObject().name(); };
  auto covering = [&](const Box& b) { return (b.hi.x - b.lo.x) * (b.hi.y - b.lo.y) >= 0.9f * screen.x * screen.y; };
  std::vector<const Drawn*> buttons, texts;
  for (const Drawn& d : drawn) {
    const Box& b = d.ink;
    if (b.lo.x < -1 || b.lo.y < -1 || b.hi.x > screen.x + 1 || b.hi.y > screen.y + 1) {
      faults.push_back(fmt::format("{}: {} at {} leaves the {:.0f}x{:.0f} screen", moment, name(d), b.Text(), screen.x, screen.y));
    }
    if (covering(b)) continue;  // a backdrop or a blocker
    if (d.graphic->GetComponent<engine::Button>()) buttons.push_back(&d);
    if (dynamic_cast<engine::Text*>(d.graphic)) texts.push_back(&d);
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Box& b = buttons[i]->ink;
    if (forPlayers && std::min(b.hi.x - b.lo.x, b.hi.y - b.lo.y) < finger) {
      faults.push_back(fmt::format("{}: button {} at {} is narrower than a finger ({:.0f} px)", moment, name(*buttons[i]),
                                   b.Text(), finger));
    }
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      if (buttons[i]->canvas == buttons[j]->canvas && b.Overlaps(buttons[j]->ink)) {
        faults.push_back(fmt::format("{}: buttons {} and {} overlap", moment, name(*buttons[i]), name(*buttons[j])));
      }
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Drawn& t = *texts[i];
    engine::Button* own = ButtonOf(*t.graphic);
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const Drawn& u = *texts[j];
      if (t.canvas == u.canvas && (!own || own != ButtonOf(*u.graphic)) && t.ink.Overlaps(u.ink)) {
        faults.push_back(fmt::format("{}: texts {} at {} and {} at {} overlap", moment, name(t), t.ink.Text(), name(u),
                                     u.ink.Text()));
      }
    }
    for (const Drawn* b : buttons) {
      if (t.canvas == b->canvas && own != b->graphic->GetComponent<engine::Button>() && t.ink.Overlaps(b->ink)) {
        faults.push_back(fmt::format("{}: text {} at {} lies on button {}", moment, name(t), t.ink.Text(), name(*b)));
      }
    }
  }
  return faults;
}

class HudLayoutTest : public GameTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  Run OnThisScreen() {
    Run run;
    run.screenWidth = GetParam().width;
    run.screenHeight = GetParam().height;
    run.dpi = GetParam().dpi;
    return run;
  }
  void Tap(Vector2 at) {
    Press(at);
    Frames(1);
    Release();
    Frames(1);
  }
  void Tap(engine::Component& element) { Tap(ScreenCentre(element)); }
  static AdMediationSdk& Sdk() { return *AdMediationSdk::Find(); }
};

TEST_P(HudLayoutTest, EveryScreenOfALevelFitsAndStaysTappable) {
  Run run = OnThisScreen();
  run.levelTable = "32c";
  run.beforeFirstFrame = [] { Sdk().settings().autoClose = 0; };
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  Frames(30);
  std::vector<std::string> faults = LayoutFaults("the start screen");

  SettingsPanel& settings = *ui().settingsPanel;
  Tap(*settings.openButton);
  Frames(20);
  ASSERT_TRUE(settings.panel && settings.panel->activeInHierarchy());
  for (auto& f : LayoutFaults("the settings")) faults.push_back(f);
  Tap(*settings.closeButton);
  Frames(20);

  // A tap on the sky above the shop starts play.
  Tap(Vector2(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.85f));
  ASSERT_EQ(gm().gameState(), State::Playing);
  Frames(240);  // the guide is back after the tap
  for (auto& f : LayoutFaults("play")) faults.push_back(f);

  // The kit's debug menu, opened with its hidden touch pattern (the four
  // corners); its rows are a developer's, slimmer than a player's buttons.
  for (Vector2 corner : {Vector2(1, 5), Vector2(5, 5), Vector2(5, 1), Vector2(1, 1)}) {
    Tap(Vector2(engine::Screen::width() * corner.x / 6, engine::Screen::height() * corner.y / 6));
    Frames(8);
  }
  auto& menu = gm().systemService->debugMenu;
  ASSERT_TRUE(menu && menu->Visible()) << "the hidden pattern did not open the debug menu";
  for (auto& f : LayoutFaults("the debug menu", false)) faults.push_back(f);
  menu->Hide();
  Frames(10);

  auto& ads = *gm().systemService->adService;
  ASSERT_GT(RunUntil([&] { return ads.InterstitialReady(); }, 600), 0) << "no interstitial loaded";
  gm().systemService->interstitialTimer = GameManager::InterstitialInterval();
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  ASSERT_GT(RunUntilState(State::Complete, 10), 0);
  Frames(130);  // the result has grown and settled
  ASSERT_TRUE(ui().isShowResultUI());
  for (auto& f : LayoutFaults("the result")) faults.push_back(f);

  ASSERT_GT(RunUntil([] { return Sdk().shownAd().has_value(); }, 600), 0) << "no ad at the level's end";
  Frames(static_cast<int>(ads.emergencyNextButtonWaitTime * 60) + 30);  // the kit's escape shows too
  for (auto& f : LayoutFaults("the interstitial")) faults.push_back(f);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_P(HudLayoutTest, TheNoConnectionWindowFits) {
  Run run = OnThisScreen();
  run.offline = true;
  StartPlaying(run);
  auto* window = gm().SystemService()->noConnectionWindow.Get();
  ASSERT_TRUE(window);
  // Offline past the tolerance, the level's end holds on the window.
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  ASSERT_GT(RunUntil([&] { return window->Visible(); }, 600), 0) << "the no-connection window did not show";
  Frames(60);  // it has come in
  std::vector<std::string> faults = LayoutFaults("offline");
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_P(HudLayoutTest, TheStoreReviewPromptFits) {
  StartPlaying(OnThisScreen());
  Vexlo::HyperCasual::StoreReview::RequestReview(ui());
  ASSERT_GT(RunUntil([] { return Vexlo::HyperCasual::InAppReviewSdk::Find()->dialogShown(); }, 600), 0)
      << "the review prompt did not show";
  Frames(20);
  std::vector<std::string> faults = LayoutFaults("the review prompt");
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Phones in portrait, a tablet and browser windows in landscape.
INSTANTIATE_TEST_SUITE_P(Screens, HudLayoutTest,
                         ::testing::Values(ScreenCase{540, 960, 240}, ScreenCase{1080, 1920, 400},
                                           ScreenCase{360, 640, 160}, ScreenCase{1280, 720, 160},
                                           ScreenCase{1920, 1080, 160}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace gametest

}  // namespace game
