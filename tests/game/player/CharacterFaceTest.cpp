/*
 * Checks that the player's face stays on the head, turns to the camera, narrows with the head and
 * shows the one mood object that fits the player's state. The tests play a real level through the
 * game fixture and run at least one frame between a change and its check, so that the face can
 * pick the change up.
 */
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/player/CharacterFace.h"
#include "support/GameFixture.h"

namespace game {

namespace {

using engine::Vector3;
using Mood = CharacterFace::Mood;

class CharacterFaceTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartPlaying();
  }
  static CharacterFace& Face() {
    auto* face = player().GetComponent<CharacterFace>();
    // ASSERT macros need a function that returns void, so a missing face is reported by throwing.
    if (!face) throw std::runtime_error("the player has no face");
    return *face;
  }
  /// Which mood objects are showing, in the order calm, strain, knocked out, happy.
  static std::vector<bool> Showing() {
    // Tests compare the whole list, so a mood object left on beside the right one fails too.
    CharacterFace& f = Face();
    return {f.calm->activeSelf(), f.strain->activeSelf(), f.knockedOut->activeSelf(), f.happy->activeSelf()};
  }
};

TEST_F(CharacterFaceTest, TheFaceLooksAtTheCameraWithItsCrownAwayFromTheChest) {
  Frames(2);
  CharacterFace& face = Face();
  EXPECT_EQ(face.shownMood(), Mood::Calm);
  EXPECT_EQ(Showing(), (std::vector<bool>{true, false, false, false}));
  Vector3 centre = face.head->position();
  Vector3 toCamera = glm::normalize(engine::Camera::main()->transform().position() - centre);
  // The face's parts sit on its -z side.
  EXPECT_LT(glm::dot(face.face->forward(), toCamera), -0.999f);
  // Facing the camera comes first, so the crown only has to point within 60 degrees of straight
  // away from the chest.
  EXPECT_GT(glm::dot(face.face->up(), glm::normalize(centre - face.below->position())), 0.5f);
  EXPECT_LT(glm::distance(face.face->position(), centre), 1e-4f);
}

TEST_F(CharacterFaceTest, FartingStrainsAndAKnockOutShowsCirclingStars) {
  Press({700, 1300});
  ASSERT_GT(RunUntil([] { return player().playerState() == PlayerMain::PlayerState::Farting; }, 10), 0);
  Frames(1);
  EXPECT_EQ(Face().shownMood(), Mood::Strain);
  EXPECT_EQ(Showing(), (std::vector<bool>{false, true, false, false}));
  Release();

  player().Die({0, 0.6f, 0.8f}, 5, engine::Color{1, 0, 0, 1}, nullptr);
  Frames(1);
  EXPECT_EQ(Face().shownMood(), Mood::KnockedOut);
  EXPECT_EQ(Showing(), (std::vector<bool>{false, false, true, false}));
  engine::Quaternion before = Face().dizzy->localRotation();
  Frames(3);
  // A quaternion and its negative are the same rotation, hence the absolute value. The limit asks
  // for a turn of more than about 1.6 degrees.
  EXPECT_LT(std::fabs(glm::dot(before, Face().dizzy->localRotation())), 0.9999f) << "the stars go round";
}

TEST_F(CharacterFaceTest, ASqueezedHeadNarrowsItsFace) {
  Frames(1);
  CharacterFace& face = Face();
  ASSERT_TRUE(face.body);
  // Taken by reference, so the scaling below changes the renderer's own part. A negative headPart
  // becomes a huge index, and at() throws.
  auto& head = face.body->parts.at(static_cast<std::size_t>(face.headPart));
  EXPECT_EQ(head.mesh.get(), engine::Mesh::Primitive("Sphere")) << "headPart names the head";
  head.scale.x *= 0.25f;
  head.scale.z *= 0.25f;
  Frames(1);
  EXPECT_NEAR(face.face->localScale().x, 0.25f, 1e-4f);
  EXPECT_NEAR(face.face->localScale().y, 1.0f, 1e-4f);
}

}  // namespace

}  // namespace game
