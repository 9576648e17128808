/*
 * Checks when renderers count as visible and which messages their objects then receive, by running
 * whole engine frames headless. The fixture sets up an engine with rendering installed and a main
 * camera ten units back on z, facing the origin. Each visibility test places its objects, calls
 * Frame and reads the outcome from isVisible, from a message log on the same object, or from both.
 * Changes to position, scale or enabled state are followed by another Frame before the result is
 * read. The last test checks instead that a frame empties the UI draw list.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

/// Records the visibility messages its object receives, as "+" and "-".
class VisibilityLog : public Behaviour {
 public:
  void OnBecameVisible() override { log += "+"; }
  void OnBecameInvisible() override { log += "-"; }
  // Both kinds of message go into one string, so a comparison covers their order and shows up any
  // repeat.
  std::string log;
};

/// Destroys another object the moment its own becomes visible.
class DestroyOnSight : public Behaviour {
 public:
  void OnBecameVisible() override {
    // The object is destroyed inside this call, while the frame's visibility messages are still
    // being sent. With no victim set, nothing happens.
    if (victim) scene().DestroyImmediate(*victim);
  }
  Ref<GameObject> victim;
};

class VisibilityTest : public ::testing::Test {
 protected:
  VisibilityTest() : engine_(testing::HeadlessConfig(dir_.path())) {
    render_ = &InstallRendering(engine_, RenderConfig{});
    auto& cam = engine_.scene().CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    camera_ = &cam.AddComponent<Camera>();
  }
  GameObject& MakeBox(const Vector3& position, const std::string& name = "Box") {
    auto& go = engine_.scene().CreateGameObject(name);
    go.transform().SetPosition(position);
    go.AddComponent<MeshRenderer>().SetMesh("Cube");
    return go;
  }
  // Members are built in declaration order, so dir_ must stay ahead of engine_, whose
  // configuration takes its path. Teardown runs the other way, and the engine is gone before its
  // directory.
  testing::TempDir dir_;
  Engine engine_;
  RenderSystem* render_ = nullptr;
  Camera* camera_ = nullptr;
};

TEST_F(VisibilityTest, MessagesFollowTheMainCameraViewHeadless) {
  GameObject& box = MakeBox({0, 0, 0});
  auto& log = box.AddComponent<VisibilityLog>();
  auto* renderer = box.GetComponent<MeshRenderer>();
  // Nothing counts as visible until a frame has run.
  EXPECT_FALSE(renderer->isVisible());
  engine_.Frame();
  EXPECT_EQ(log.log, "+");
  EXPECT_TRUE(renderer->isVisible());
  engine_.Frame();
  EXPECT_EQ(log.log, "+") << "no repeat while it stays in view";

  box.transform().SetPosition({0, 0, -30});  // behind the camera
  engine_.Frame();
  EXPECT_EQ(log.log, "+-");
  box.transform().SetPosition({0, 0, 5});
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+");

  // Half a turn about y points the camera from +z to -z, which leaves the box at z = 5 behind it.
  camera_->transform().SetEulerAngles({0, 180, 0});  // the camera turns away
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+-");
  camera_->transform().SetEulerAngles({0, 0, 0});
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+-+");

  renderer->SetEnabled(false);  // a switched-off renderer is seen by nobody
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+-+-");
  renderer->SetEnabled(true);
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+-+-+");

  camera_->SetEnabled(false);  // no camera at all
  engine_.Frame();
  EXPECT_EQ(log.log, "+-+-+-+-");
  EXPECT_EQ(render_->rendererName(), "") << "headless, nothing was drawn";
}

TEST_F(VisibilityTest, BoundsAtTheEdgeOfTheViewCount) {
  // At 10 units the view reaches 3.25 to each side; a unit box at 3.6 pokes in, at 4.1 it does not.
  GameObject& edge = MakeBox({3.6f, 0, 0});
  // The edge box spans 3.1 to 4.1 on x and so crosses 3.25. This one starts at 3.6 and lies wholly
  // beyond it.
  GameObject& outside = MakeBox({4.1f, 0, 0});
  engine_.Frame();
  EXPECT_TRUE(edge.GetComponent<Renderer>()->isVisible());
  EXPECT_FALSE(outside.GetComponent<Renderer>()->isVisible());
  // Scale grows the world bounds.
  outside.transform().SetLocalScale({3, 1, 1});
  engine_.Frame();
  // Three times as wide, the box spans 2.6 to 5.6 and now reaches into the view, although its
  // centre has not moved.
  EXPECT_TRUE(outside.GetComponent<Renderer>()->isVisible());
}

TEST_F(VisibilityTest, LinesWithFewerThanTwoPointsAreNeverVisible) {
  auto& go = engine_.scene().CreateGameObject("Line");
  auto& line = go.AddComponent<LineRenderer>();
  auto& log = go.AddComponent<VisibilityLog>();
  engine_.Frame();
  // The line was never visible, so there is no "-" either: messages mark changes, not states.
  EXPECT_EQ(log.log, "");
  line.SetPositions({{0, 0, 0}, {1, 1, 0}});
  engine_.Frame();
  EXPECT_EQ(log.log, "+");
  // Dropping the points takes the line out of view just as moving an object away does, so a "-"
  // follows.
  line.SetPositionCount(0);
  engine_.Frame();
  EXPECT_EQ(log.log, "+-");
}

TEST_F(VisibilityTest, AReceiverMayDestroyAnotherRendererDuringTheMessages) {
  GameObject& first = MakeBox({0, 0, 0}, "First");
  GameObject& second = MakeBox({1, 0, 0}, "Second");
  // Both boxes come into view in the same frame, so Second disappears while that frame's messages
  // are being handed out. The loop that sends them has to cope with its set shrinking.
  first.AddComponent<DestroyOnSight>().victim = Ref<GameObject>(&second);
  auto& log = second.AddComponent<VisibilityLog>();
  (void)log;
  engine_.Frame();
  EXPECT_EQ(engine_.scene().Find("Second"), nullptr);
  engine_.Frame();  // and the next frame runs over the smaller set
  EXPECT_TRUE(first.GetComponent<Renderer>()->isVisible());
}

TEST_F(VisibilityTest, DrawListsAreEmptiedEveryFrameEvenWhenNothingIsDrawn) {
  UiQuad q;
  UiDrawList::Add(q);
  UiDrawList::Add(q);
  // Headless, no drawing step consumes the two quads, so the frame itself must clear them, or the
  // list would grow from frame to frame.
  engine_.Frame();
  EXPECT_TRUE(UiDrawList::quads().empty());
}

}  // namespace
}  // namespace engine
