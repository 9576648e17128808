#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "support/EngineFixture.h"
#include "support/RagdollFixture.h"

using namespace engine;

namespace {

/// The test ragdoll, an animated copy of its skeleton (bones named like the
/// bodies, standing) and an ActiveRagdoll joining the two, on a floor.
class ActiveRagdollTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine().AddSystem<PhysicsSystem>();
    Time::SetFixedDeltaTime(1.0f / 120.0f);
    GameObject& floor = scene().CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {20, 1, 20};
    body = ragdoll::BuildRagdoll(scene(), {0, 0.04f, 0}, ragdoll::Options::Full());
    GameObject& skeleton = scene().CreateGameObject("Skeleton");
    skeleton.transform().SetPosition({0, 0.04f, 0});
    std::vector<GameObject*> bones;
    ragdoll::Layout layout = ragdoll::MakeLayout(ragdoll::Options::Full());
    for (std::size_t i = 0; i < layout.parts.size(); ++i) {
      int parent = layout.parent[i];
      GameObject& bone = scene().CreateGameObject(layout.parts[i].name,
                                                  parent >= 0 ? bones[static_cast<std::size_t>(parent)] : &skeleton);
      bone.transform().SetPosition(Vector3(0, 0.04f, 0) + layout.parts[i].position);
      bones.push_back(&bone);
    }
    auto& active = body.root->AddComponent<ActiveRagdoll>();
    active.targetRoot = Ref<Transform>(skeleton.transform());
    for (std::size_t i = 0; i < body.bodies.size(); ++i) {
      ActiveRagdoll::Muscle m;
      m.name = bones[i]->name();
      m.rigidbody = body.bodies[i];
      m.joint = Ref<ConfigurableJoint>(body.bodies[i]->GetComponent<ConfigurableJoint>());
      m.target = Ref<Transform>(bones[i]->transform());
      active.muscles.push_back(m);
    }
    // The muscles were added after Awake; wake again to record their rest poses.
    active.Awake();
    ragdollComponent = &active;
  }
  float HeadHeight() { return body.Body("Head").position().y; }

  ragdoll::Ragdoll body;
  ActiveRagdoll* ragdollComponent = nullptr;
};

TEST_F(ActiveRagdollTest, StandsAtFullPinAndMuscle) {
  float start = HeadHeight();
  for (int i = 0; i < 60; ++i) {
    Frames(5);
    if (i > 25 && i < 36) std::printf("t=%.2f head=%.3f hips=%.3f vy=%.3f sleeping=%d foot=%.3f\n", (i + 1) * 5 / 60.0, HeadHeight(), body.Body("Pelvis").position().y, body.Body("Pelvis").velocity().y, body.Body("Pelvis").IsSleeping(), body.Body("FootL").position().y);
  }
  EXPECT_NEAR(HeadHeight(), start, 0.25f);
}

TEST_F(ActiveRagdollTest, FallsWhenLimp) {
  ragdollComponent->pinWeight = 0;
  ragdollComponent->muscleWeight = 0.0f;
  for (int i = 0; i < 10; ++i) {
    Frames(30);
    std::printf("limp t=%.1f head=%.3f hips=%.3f\n", (i + 1) * 0.5, HeadHeight(), body.Body("Pelvis").position().y);
  }
  EXPECT_LT(HeadHeight(), 0.8f);
}

TEST_F(ActiveRagdollTest, MuscleWeightScalesTheDrives) {
  ragdollComponent->muscleWeight = 0.5f;
  Frames(1);
  auto* joint = body.Body("Head").GetComponent<ConfigurableJoint>();
  ASSERT_NE(joint, nullptr);
  EXPECT_FLOAT_EQ(joint->slerpDrive.positionSpring, ragdollComponent->muscleSpring * 0.5f * body.Body("Head").mass);
}

}  // namespace
