/*
 * Checks which objects a ray cast at a screen point finds, and in what order, front first. The
 * fixture builds a small overlapping tree of images; tests alter sorting, groups, activity or
 * casters and compare the names hit. The parameterised part at the end casts, makes one change and
 * casts again without running a frame, to show that what the canvas remembers between casts does
 * not go stale.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"

using namespace uitest;

namespace {

/// A caster that answers for the whole screen with one receiver, as a game's
/// full-screen touch surface does.
class ScreenCaster : public BaseRaycaster {
 public:
  Ref<GameObject> receiver;
  int calls = 0;
  // Adds one result whatever the position is, without any hit test. The index is the number of
  // results already in the list, so it records the place at which this one was added.
  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override {
    ++calls;
    RaycastResult r;
    r.gameObject = receiver;
    r.module = Ref<BaseRaycaster>(this);
    r.distance = 10;
    r.index = static_cast<float>(results.size());
    r.screenPosition = eventData.position;
    results.push_back(r);
  }
};

}  // namespace

class RaycastTest : public UiTest {
 protected:
  // The images overlap on purpose. As offsets from the screen centre, Panel covers x from -400 to
  // 400, A from -150 to 150, B from -50 to 250 and C, centred on B, from 50 to 150.
  void SetUp() override {
    UiTest::SetUp();
    MakeEventSystem();
    canvas = &MakeCanvas();
    panel = &MakeImage(*canvas, "Panel", {0, 0}, {800, 800});
    a = &MakeImage(*panel, "A", {0, 0}, {300, 300});
    b = &MakeImage(*panel, "B", {100, 0}, {300, 300});  // later sibling, overlaps A
    c = &MakeImage(*b, "C", {0, 0}, {100, 100});        // child of B, in front of it
  }
  // Filled in SetUp before a test body runs; the pointers refer to objects of the scene and do not
  // own them.
  GameObject *canvas, *panel, *a, *b, *c;
};

TEST_F(RaycastTest, HitsComeFrontFirstLaterSiblingsAndChildrenInFront) {
  // 100 lies in all four images, -100 is left of B and so leaves A and Panel, 350, 350 is on Panel
  // alone, and 450 is past its edge.
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "B", "A", "Panel"}));
  EXPECT_EQ(HitNames(Centre({-100, 0})), (std::vector<std::string>{"A", "Panel"}));
  EXPECT_EQ(HitNames(Centre({350, 350})), (std::vector<std::string>{"Panel"}));
  EXPECT_TRUE(HitNames(Centre({450, 0})).empty());
  EXPECT_TRUE(HitNames({-1, 960}).empty()) << "off-screen points hit nothing";
  EXPECT_TRUE(HitNames({1080, 960}).empty());
}

TEST_F(RaycastTest, OnlyHitTargetsCountAndGroupsCanHideASubtree) {
  b->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "A", "Panel"}))
      << "a graphic that is not a hit target is seen through, its children still count";

  // Restored first, so that what disappears next is due to the group alone.
  b->GetComponent<Image>()->raycastTarget = true;
  auto& group = b->AddComponent<CanvasGroup>();
  // The group covers its own object and the subtree, so B and C both drop out.
  group.blocksRaycasts = false;
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"A", "Panel"}));

  // A child group that ignores its parents takes ray casts again.
  auto& childGroup = c->AddComponent<CanvasGroup>();
  childGroup.ignoreParentGroups = true;
  // C is back while B stays hidden: ignoring parent groups frees the child's own subtree, not the
  // group above it.
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "A", "Panel"}));
}

TEST_F(RaycastTest, InactiveObjectsDisabledGraphicsAndCanvasesAreNotHit) {
  // Deactivating B takes its child C out as well, though C itself was not touched.
  b->SetActive(false);
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"A", "Panel"}));
  b->SetActive(true);
  a->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitNames(Centre({-100, 0})), (std::vector<std::string>{"Panel"}));
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(HitNames(Centre()).empty());
  // Enabled again so that the next empty result can come only from the disabled raycaster.
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_TRUE(HitNames(Centre()).empty());
}

TEST_F(RaycastTest, CanvasesSortBySortingOrderThenHierarchy) {
  GameObject& overlay = MakeCanvas("Overlay", 5);
  MakeImage(overlay, "Popup", {100, 0}, {100, 100});
  GameObject& under = MakeCanvas("Under", -1);
  // Larger than the screen, so it is under the tested point and must come last for its sorting
  // order and not for its place.
  MakeImage(under, "Backdrop", {0, 0}, {2000, 2000});
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"Popup", "C", "B", "A", "Panel", "Backdrop"}));

  // Same sorting order: the one later in the hierarchy is in front.
  overlay.GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "Popup");
  GameObject& layers = scene().CreateGameObject("Layers");
  // Both canvases become siblings under one parent, the main one first, so Popup's canvas is still
  // the later of the two.
  canvas->transform().SetParent(&layers.transform(), false);
  overlay.transform().SetParent(&layers.transform(), false);
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "Popup");
  // Only the sibling order changes here, and that alone brings the main canvas to the front.
  overlay.transform().SetAsFirstSibling();
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "C");
}

TEST_F(RaycastTest, NestedCanvasWithOverrideSortingComesForward) {
  // A's image now belongs to the nested canvas. With order 3 it passes C and B, which otherwise
  // cover it, while Panel stays with the outer canvas.
  auto& nested = a->AddComponent<Canvas>();
  nested.overrideSorting = true;
  nested.sortingOrder = 3;
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"A", "C", "B", "Panel"}));
  nested.SetEnabled(false);
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "B", "Panel"}))
      << "a disabled nested canvas hides its subtree";
}

TEST_F(RaycastTest, ACustomCasterAnswersBehindTheUi) {
  GameObject& surface = scene().CreateGameObject("Surface");
  auto& caster = surface.AddComponent<ScreenCaster>();
  caster.receiver = Ref<GameObject>(surface);
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "B", "A", "Panel", "Surface"}));
  // 500, 900 is outside Panel but on the screen, so the custom caster is the one that answers.
  EXPECT_EQ(HitNames(Centre({500, 900})), (std::vector<std::string>{"Surface"}));
  caster.SetEnabled(false);
  EXPECT_TRUE(HitNames(Centre({500, 900})).empty());
}

TEST_F(RaycastTest, ACasterThatThrowsIsLoggedAndTheOthersStillAnswer) {
  class Broken : public BaseRaycaster {
   public:
    void Raycast(PointerEventData&, std::vector<RaycastResult>&) override { throw std::runtime_error("broken caster"); }
  };
  scene().CreateGameObject("Broken").AddComponent<Broken>();
  EXPECT_EQ(HitNames(Centre({-100, 0})), (std::vector<std::string>{"A", "Panel"}));
  EXPECT_TRUE(Logged("broken caster"));
}

// Declared ahead because ChangeCase holds functions that take the fixture, while the fixture in
// turn needs ChangeCase complete as its parameter type.
class RaycastChangeTest;

namespace {

/// A change made between two casts, with what the cast before and the cast
/// after it find at `point`.
struct ChangeCase {
  const char* name;
  // May be null; the test checks it before calling.
  std::function<void(RaycastChangeTest&)> prepare;  // before the first cast
  std::function<void(RaycastChangeTest&)> change;
  Vector2 point;
  std::vector<std::string> before, after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures; without
// it the struct would be dumped as bytes.
void PrintTo(const ChangeCase& k, std::ostream* os) { *os << k.name; }

using Names = std::vector<std::string>;
const Vector2 kOverB{640, 960};  // over B, C and A: Centre({100, 0})

}  // namespace

// The using line makes protected members public, because the lambdas in the case table are outside
// the class.
class RaycastChangeTest : public RaycastTest, public ::testing::WithParamInterface<ChangeCase> {
 public:
  using RaycastTest::a, RaycastTest::b, RaycastTest::c, RaycastTest::panel, RaycastTest::scene;
  // Forwards to the fixture's helper for those lambdas. Inside this class the name hides the Image
  // component type; the lambdas, at namespace scope, still see the type.
  GameObject& Image(GameObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    return MakeImage(parent, name, at, size);
  }
};

// The canvas keeps what it learnt from walking the hierarchy between casts;
// each of these changes, made with no frame in between, must still show.
TEST_P(RaycastChangeTest, TheNextCastSeesIt) {
  const ChangeCase& k = GetParam();
  if (k.prepare) k.prepare(*this);
  // This cast also fills whatever the canvas keeps between casts, so the change below meets
  // remembered state. A wrong start ends the test here, as the later comparison would mean
  // nothing.
  ASSERT_EQ(HitNames(k.point), k.before);
  k.change(*this);
  EXPECT_EQ(HitNames(k.point), k.after);
  EXPECT_EQ(HitNames(k.point), k.after) << "and the cast after that";
}

// The case name becomes part of the test name, so it must be unique and free of spaces.
// Reparented: C, now a child of A, is in front of A but behind A's later sibling B. ScreenResized:
// at 1080 x 1920 Panel's top is 960 + 400 = 1360, below y 1500; at twice the size it spans x from
// 280 to 1880 and y from 1120 to 2720, which takes in 640, 1500.
INSTANTIATE_TEST_SUITE_P(
    Changes, RaycastChangeTest,
    ::testing::Values(
        ChangeCase{"Reparented", nullptr,
                   [](RaycastChangeTest& t) { t.c->transform().SetParent(&t.a->transform()); }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"B", "C", "A", "Panel"}},
        ChangeCase{"MovedToTheFront", nullptr, [](RaycastChangeTest& t) { t.a->transform().SetAsLastSibling(); },
                   kOverB, Names{"C", "B", "A", "Panel"}, Names{"A", "C", "B", "Panel"}},
        ChangeCase{"Deactivated", nullptr, [](RaycastChangeTest& t) { t.b->SetActive(false); }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"A", "Panel"}},
        ChangeCase{"Activated", [](RaycastChangeTest& t) { t.b->SetActive(false); },
                   [](RaycastChangeTest& t) { t.b->SetActive(true); }, kOverB, Names{"A", "Panel"},
                   Names{"C", "B", "A", "Panel"}},
        ChangeCase{"GraphicAdded", nullptr,
                   [](RaycastChangeTest& t) { t.Image(*t.panel, "D", {100, 0}, {50, 50}); }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"D", "C", "B", "A", "Panel"}},
        ChangeCase{"GraphicDisabled", nullptr,
                   [](RaycastChangeTest& t) { t.b->GetComponent<Image>()->SetEnabled(false); }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"C", "A", "Panel"}},
        ChangeCase{"Destroyed", nullptr, [](RaycastChangeTest& t) { t.scene().DestroyImmediate(*t.c); }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"B", "A", "Panel"}},
        ChangeCase{"GroupStopsRaycasts", [](RaycastChangeTest& t) { t.b->AddComponent<CanvasGroup>(); },
                   [](RaycastChangeTest& t) { t.b->GetComponent<CanvasGroup>()->blocksRaycasts = false; }, kOverB,
                   Names{"C", "B", "A", "Panel"}, Names{"A", "Panel"}},
        ChangeCase{"AnchoredPositionWritten", nullptr,
                   [](RaycastChangeTest& t) { t.b->GetComponent<RectTransform>()->anchoredPosition = {-300, 0}; },
                   kOverB, Names{"C", "B", "A", "Panel"}, Names{"A", "Panel"}},
        ChangeCase{"ParentResized", nullptr,
                   [](RaycastChangeTest& t) {
                     // C stretched over B: it grows with it.
                     auto& rt = *t.c->GetComponent<RectTransform>();
                     rt.Stretch();
                     // B is centred at 100, so its right edge moves from 250 to 400 and passes the
                     // tested 350. C follows through its anchors without being written to.
                     t.b->GetComponent<RectTransform>()->sizeDelta = {600, 300};
                   },
                   Vector2{540 + 350, 960}, Names{"Panel"}, Names{"C", "B", "Panel"}},
        ChangeCase{"NestedCanvasSortsAhead",
                   [](RaycastChangeTest& t) { t.a->AddComponent<Canvas>(); },
                   [](RaycastChangeTest& t) {
                     // The canvas was added in the prepare step, so the change consists of the two
                     // sorting fields alone.
                     auto* nested = t.a->GetComponent<Canvas>();
                     nested->overrideSorting = true;
                     nested->sortingOrder = 3;
                   },
                   kOverB, Names{"C", "B", "A", "Panel"}, Names{"A", "C", "B", "Panel"}},
        ChangeCase{"ScreenResized", nullptr, [](RaycastChangeTest&) { Screen::Configure({.width = 2160, .height = 3840}); },
                   // On screen both times, over nothing and then over the panel grown with the screen.
                   Vector2{640, 1500}, Names{}, Names{"Panel"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });
