#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace uitest;

namespace {

/// A caster that answers for the whole screen with one receiver, as a game's
/// full-screen touch surface does.
class ScreenCaster : public BaseRaycaster {
 public:
  Ref<GameObject> receiver;
  int calls = 0;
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
  void SetUp() override {
    UiTest::SetUp();
    MakeEventSystem();
    canvas = &MakeCanvas();
    panel = &MakeImage(*canvas, "Panel", {0, 0}, {800, 800});
    a = &MakeImage(*panel, "A", {0, 0}, {300, 300});
    b = &MakeImage(*panel, "B", {100, 0}, {300, 300});  // later sibling, overlaps A
    c = &MakeImage(*b, "C", {0, 0}, {100, 100});        // child of B, in front of it
  }
  GameObject *canvas, *panel, *a, *b, *c;
};

TEST_F(RaycastTest, HitsComeFrontFirstLaterSiblingsAndChildrenInFront) {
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

  b->GetComponent<Image>()->raycastTarget = true;
  auto& group = b->AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"A", "Panel"}));

  // A child group that ignores its parents takes ray casts again.
  auto& childGroup = c->AddComponent<CanvasGroup>();
  childGroup.ignoreParentGroups = true;
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"C", "A", "Panel"}));
}

TEST_F(RaycastTest, InactiveObjectsDisabledGraphicsAndCanvasesAreNotHit) {
  b->SetActive(false);
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"A", "Panel"}));
  b->SetActive(true);
  a->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitNames(Centre({-100, 0})), (std::vector<std::string>{"Panel"}));
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(HitNames(Centre()).empty());
  canvas->GetComponent<Canvas>()->SetEnabled(true);
  canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_TRUE(HitNames(Centre()).empty());
}

TEST_F(RaycastTest, CanvasesSortBySortingOrderThenHierarchy) {
  GameObject& overlay = MakeCanvas("Overlay", 5);
  MakeImage(overlay, "Popup", {100, 0}, {100, 100});
  GameObject& under = MakeCanvas("Under", -1);
  MakeImage(under, "Backdrop", {0, 0}, {2000, 2000});
  EXPECT_EQ(HitNames(Centre({100, 0})), (std::vector<std::string>{"Popup", "C", "B", "A", "Panel", "Backdrop"}));

  // Same sorting order: the one later in the hierarchy is in front.
  overlay.GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "Popup");
  GameObject& layers = scene().CreateGameObject("Layers");
  canvas->transform().SetParent(&layers.transform(), false);
  overlay.transform().SetParent(&layers.transform(), false);
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "Popup");
  overlay.transform().SetAsFirstSibling();
  EXPECT_EQ(HitNames(Centre({100, 0})).front(), "C");
}

TEST_F(RaycastTest, NestedCanvasWithOverrideSortingComesForward) {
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
