/*
 * Pins down when behaviours get their callbacks: on creation, across frames, on activation and on
 * destruction, and after an exception. Recorder passes each callback to Note, which appends
 * "object.callback" to the fixture's journal through a global pointer. Tests clear the journal
 * after the preparation they don't care about and then compare the whole list, so an extra or
 * misplaced call fails as well as a missing one. The fixed time step is chosen per test to bring
 * physics steps in or keep them out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Points to the journal of the running test and is null otherwise, in which case Note drops the
// entry.
std::vector<std::string>* g_journal = nullptr;

void Note(const Component& c, const std::string& what) {
  if (g_journal) g_journal->push_back(c.name() + "." + what);
}

class Recorder : public Behaviour {
 public:
  void Awake() override { Note(*this, "Awake"); }
  void OnEnable() override { Note(*this, "OnEnable"); }
  void Start() override { Note(*this, "Start"); }
  void FixedUpdate() override { Note(*this, "FixedUpdate"); }
  void Update() override { Note(*this, "Update"); }
  void LateUpdate() override { Note(*this, "LateUpdate"); }
  void OnDisable() override { Note(*this, "OnDisable"); }
  void OnDestroy() override { Note(*this, "OnDestroy"); }
};

/// Declares nothing: must never be asked for anything.
class Silent : public Behaviour {};

// Counts before it throws, so updates shows how often the callback was entered and not how often
// it finished.
class Thrower : public Behaviour {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::runtime_error("boom in update");
  }
};

class Counter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

}  // namespace

class LifecycleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_journal = &journal;
  }
  void TearDown() override {
    EngineTest::TearDown();
    // Cleared only after the base TearDown, so a callback running during it still writes to a live
    // journal. After that the pointer must not outlive the fixture's vector.
    g_journal = nullptr;
  }
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, CallbacksRunInTheEngineOrderWithStartBeforeTheFirstUpdate) {
  // A step as long as a frame at 60 frames a second gives one FixedUpdate in each frame.
  testsupport::Clock::SetFixedDeltaTime(1.0f / 60.0f);
  GameObject& a = scene().CreateGameObject("A");
  a.AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the next frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  journal.clear();
  Frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate",
                                               "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  class Spawner : public Behaviour {
   public:
    bool spawned = false;
    void Update() override {
      // The flag limits this to one spawn; without it every frame would add another B.
      if (spawned) return;
      spawned = true;
      scene().CreateGameObject("B").AddComponent<Recorder>();
    }
  };
  testsupport::Clock::SetFixedDeltaTime(1.0f);  // no physics steps at 60 fps frames for a while
  scene().CreateGameObject("S").AddComponent<Spawner>();
  Frames(1);
  // B was created in the middle of the frame, so it gets neither Start nor LateUpdate before the
  // next one.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"B.Start", "B.Update", "B.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndReactivatingEnablesThem) {
  GameObject& parent = scene().CreateGameObject("P");
  GameObject& child = scene().CreateGameObject("C", &parent);
  child.AddComponent<Recorder>();
  journal.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // Only the parent's own flag changed. The child keeps its flag, which is why it comes back
  // without being activated itself.
  EXPECT_TRUE(child.activeSelf());
  parent.SetActive(true);
  // Awake is not repeated on reactivation, and Start is missing because no frame has run.
  EXPECT_EQ(journal, (std::vector<std::string>{"C.OnDisable", "C.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedUnderAnInactiveParentWakesOnlyWhenActivated) {
  testsupport::Clock::SetFixedDeltaTime(1.0f);
  GameObject& parent = scene().CreateGameObject("P");
  parent.SetActive(false);
  GameObject& child = scene().CreateGameObject("C", &parent);
  child.AddComponent<Recorder>();
  Frames(1);
  // Under an inactive parent even Awake is held back, unlike for a component that is merely
  // disabled after being added.
  EXPECT_TRUE(journal.empty());
  parent.SetActive(true);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdatesAndStartsWhenFirstEnabled) {
  testsupport::Clock::SetFixedDeltaTime(1.0f);
  GameObject& a = scene().CreateGameObject("A");
  auto& r = a.AddComponent<Recorder>();
  r.SetEnabled(false);
  // Drops the Awake, OnEnable and OnDisable entries, leaving a component that is awake but not
  // started.
  journal.clear();
  Frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{}));
  r.SetEnabled(true);
  Frames(1);
  // OnEnable comes from SetEnabled itself and the rest from the frame after it. Start was only
  // postponed, not lost.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyAtTheEndOfTheFrame) {
  testsupport::Clock::SetFixedDeltaTime(1.0f);
  GameObject& a = scene().CreateGameObject("A");
  a.AddComponent<Recorder>();
  Frames(1);
  journal.clear();
  scene().Destroy(a);
  Frames(1);
  // Still updated in the frame it was destroyed in; gone after.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
  journal.clear();
  Frames(1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, UndeclaredCallbacksAreNeverInvoked) {
  EXPECT_EQ(DetectCallbacks<Silent>(), 0u);
  // The mask has a bit for each callback a type overrides. Equality with kUpdate proves that
  // nothing else was detected for Counter.
  EXPECT_EQ(DetectCallbacks<Counter>(), static_cast<CallbackMask>(kUpdate));
  EXPECT_EQ(DetectCallbacks<Recorder>() & (kCollisionEnter | kTriggerEnter), 0u);
}

TEST_F(LifecycleTest, AnExceptionInACallbackIsLoggedAndTheNextCallbackStillRuns) {
  auto& thrower = scene().CreateGameObject("Bad").AddComponent<Thrower>();
  // Created after the thrower, so its count reaches 3 only if the loop goes on past the exception
  // in each frame.
  auto& counter = scene().CreateGameObject("Good").AddComponent<Counter>();
  Frames(3);
  EXPECT_EQ(thrower.updates, 3);
  EXPECT_EQ(counter.updates, 3);
  ASSERT_EQ(CountLines(LogLevel::Exception), 3);
  EXPECT_TRUE(Logged("boom in update"));
}

TEST_F(LifecycleTest, ExceptionLogCarriesAStackTextNamingTheCallbackAndObject) {
  std::string stack;
  auto id = Log::Subscribe([&](const std::string&, const std::string& s, LogLevel level) {
    if (level == LogLevel::Exception) stack = s;
  });
  scene().CreateGameObject("Bad").AddComponent<Thrower>();
  Frames(1);
  // The subscriber holds a reference to the local stack string, so it must be removed before the
  // test returns.
  Log::Unsubscribe(id);
  EXPECT_NE(stack.find("Update of Bad"), std::string::npos) << stack;
  EXPECT_NE(stack.find("  at "), std::string::npos) << stack;
}

TEST_F(LifecycleTest, ChildrenLookupIsDepthFirstWithTheObjectFirstAndSkipsInactiveUnlessAsked) {
  GameObject& root = scene().CreateGameObject("Root");
  GameObject& a = scene().CreateGameObject("A", &root);
  GameObject& a1 = scene().CreateGameObject("A1", &a);
  GameObject& b = scene().CreateGameObject("B", &root);
  auto& cb = b.AddComponent<Counter>();
  auto& ca1 = a1.AddComponent<Counter>();
  auto& croot = root.AddComponent<Counter>();
  auto all = root.GetComponentsInChildren<Counter>();
  // Components were added in the order b, a1, root. The result follows the hierarchy instead: the
  // root, then down through A to A1, then B.
  EXPECT_EQ(all, (std::vector<Counter*>{&croot, &ca1, &cb}));
  a.SetActive(false);
  EXPECT_EQ(root.GetComponentsInChildren<Counter>(), (std::vector<Counter*>{&croot, &cb}));
  EXPECT_EQ(root.GetComponentsInChildren<Counter>(true), (std::vector<Counter*>{&croot, &ca1, &cb}));
  // The search starts at the object itself. A1 is inactive through its parent, so the argument
  // true is needed to find its component.
  EXPECT_EQ(a1.GetComponentInParent<Counter>(true), &ca1);
  EXPECT_EQ(b.GetComponentInParent<Counter>(), &cb);
}
