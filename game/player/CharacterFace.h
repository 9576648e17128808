#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
namespace engine {
class SkinnedMeshRenderer;
}

namespace game {

class PlayerMain;
class FartCPUMover;
class FartDieBehavior;
class NPCDieBehavior;

/// A character's face and what sits on its head (hair, hats, lips), kept
/// turned to the camera with the crown pointing away from the chest, and
/// showing the expression that fits what the character is doing. Only the
/// look: it reads the character's state and changes nothing else.
class CharacterFace : public engine::Behaviour {
 public:
  enum class Mood { Calm = 0, Strain = 1, KnockedOut = 2, Happy = 3 };

  /// The frame that is turned; its children are the face's parts, laid out
  /// with -z toward the camera and +y toward the crown.
  engine::Ref<engine::Transform> face;
  /// The head's centre, and the body part below it that gives the crown's direction.
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Transform> below;
  /// One object per mood; the one that fits is active, the others not.
  engine::Ref<engine::GameObject> calm;
  engine::Ref<engine::GameObject> strain;
  engine::Ref<engine::GameObject> knockedOut;
  engine::Ref<engine::GameObject> happy;
  /// Spun about the crown while knocked out (the circling stars).
  engine::Ref<engine::Transform> dizzy;
  float dizzySpeed = 240;  // degrees a second
  /// The body part the head is drawn with: the face narrows as that part is
  /// squeezed (into a toilet), so no eyes are left floating beside it.
  engine::Ref<engine::SkinnedMeshRenderer> body;
  int headPart = -1;
  REFLECT(face, head, below, calm, strain, knockedOut, happy, dizzy, dizzySpeed, body, headPart)

  void Start() override;
  void LateUpdate() override;

  /// What the character is doing now, from whichever of the known state
  /// holders sit beside this component.
  Mood CurrentMood() const;
  Mood shownMood() const { return shown_; }

 private:
  void Show(Mood mood);
  void TurnToCamera();
  void FollowHeadWidth();

  engine::Ref<PlayerMain> player_;
  engine::Ref<FartCPUMover> mover_;
  engine::Ref<FartDieBehavior> fartDie_;
  engine::Ref<NPCDieBehavior> npcDie_;
  float headWidth_ = 0;
  Mood shown_ = Mood::Calm;
  bool shownOnce_ = false;
};

}  // namespace game
