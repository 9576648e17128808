/*
 * Checks what a Ref reads after its object or component has gone, whether by deferred or immediate
 * destruction, through a destroyed parent, or because it was never assigned. In each case the
 * handle tests false and dereferencing it throws MissingReferenceError instead of touching freed
 * memory. Holder carries the same rule into the frame loop, where the exception ends up in the
 * log.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Probe : public Behaviour {};

class Holder : public Behaviour {
 public:
  Ref<GameObject> target;
  Ref<Probe> probe;
  std::string seen;
  // Dereferences without a check, so it throws once the target is gone and seen keeps its last
  // value.
  void Update() override { seen = target->name(); }
};

struct IGreeter {
  virtual ~IGreeter() = default;
  virtual std::string Greet() const = 0;
};
class Greeter : public Behaviour, public IGreeter {
 public:
  std::string Greet() const override { return "hi"; }
};

}  // namespace

class HandleTest : public testsupport::EngineTest {};

TEST_F(HandleTest, HandleReadsNullOnceTargetIsDestroyed) {
  GameObject& object = scene().CreateGameObject("Target");
  Probe& probe = object.AddComponent<Probe>();
  Ref<GameObject> objectRef(object);
  Ref<Probe> probeRef(probe);
  ASSERT_TRUE(objectRef);
  ASSERT_TRUE(probeRef);

  scene().Destroy(object);
  EXPECT_TRUE(objectRef) << "Destroy waits for the end of the frame";
  Frames(1);
  EXPECT_FALSE(objectRef);
  // Only the object was destroyed; its component goes with it, and so does the handle to that.
  EXPECT_FALSE(probeRef);
  EXPECT_TRUE(objectRef == nullptr);
  EXPECT_THROW(objectRef->name(), MissingReferenceError);
  EXPECT_THROW((void)*probeRef, MissingReferenceError);
}

TEST_F(HandleTest, ReusedSlotDoesNotReviveAnOldHandle) {
  Ref<GameObject> old(scene().CreateGameObject("First"));
  // Immediate destruction gives up the slot before the loop below creates objects that could take
  // it.
  scene().DestroyImmediate(*old);
  // New objects may take the freed slot; the old handle must not see them.
  for (int i = 0; i < 10; ++i) scene().CreateGameObject("New");
  EXPECT_FALSE(old);
  EXPECT_EQ(old.Get(), nullptr);
}

TEST_F(HandleTest, NeverAssignedHandleThrowsMissingReference) {
  Ref<Transform> none;
  EXPECT_FALSE(none);
  EXPECT_THROW(none->position(), MissingReferenceError);
}

TEST_F(HandleTest, DereferencingADestroyedTargetInUpdateIsLoggedAndTheLoopGoesOn) {
  GameObject& target = scene().CreateGameObject("Goal");
  GameObject& holderObject = scene().CreateGameObject("Holder");
  Holder& holder = holderObject.AddComponent<Holder>();
  holder.target = Ref<GameObject>(target);
  Frames(1);
  EXPECT_EQ(holder.seen, "Goal");
  scene().DestroyImmediate(target);
  Frames(3);
  // Update throws once in each of the three frames, which also shows that the behaviour keeps
  // being called after a failure.
  EXPECT_EQ(CountLines(LogLevel::Exception), 3);
  EXPECT_TRUE(Logged("MissingReferenceError"));
}

TEST_F(HandleTest, DestroyingALevelLeavesEmptyHandlesToItsChildren) {
  GameObject& level = scene().CreateGameObject("Level");
  GameObject& goal = scene().CreateGameObject("Goal", &level);
  Probe& probe = goal.AddComponent<Probe>();
  Ref<Probe> fromOutside(probe);
  Ref<Transform> goalTransform(goal.transform());
  scene().Destroy(level);
  Frames(1);
  EXPECT_FALSE(fromOutside);
  EXPECT_FALSE(goalTransform);
  // Level and Goal were the only objects in the scene, so zero proves the child went with its
  // parent.
  EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(HandleTest, InterfaceHandlesResolveThroughTheComponent) {
  GameObject& object = scene().CreateGameObject("G");
  Greeter& greeter = object.AddComponent<Greeter>();
  // The handle is made from the interface pointer, although IGreeter itself is no engine type. It
  // still has to notice when the component behind it is destroyed.
  Ref<IGreeter> ref(static_cast<IGreeter*>(&greeter));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Greet(), "hi");
  EXPECT_EQ(object.GetComponent<IGreeter>(), &greeter);
  // Only the component is destroyed here; its object lives on.
  scene().DestroyImmediate(greeter);
  EXPECT_FALSE(ref);
  EXPECT_THROW(ref->Greet(), MissingReferenceError);
}
