#pragma once
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/ui/events/BaseRaycaster.h"

namespace Vexlo {

/// Makes the whole screen one touch surface: as a ray caster of the UI event
/// system it answers every on-screen point with one hit on `receiver`, behind
/// every canvas, so the receiver gets the pointer events no UI element takes.
/// On the way it records each pointer the event system casts for, by id;
/// the owner calls ManualLateUpdate once per frame, after the event system
/// has run, to forget the pointers that were not cast for in that frame.
class FullScreenInputHandler : public engine::BaseRaycaster {
 public:
  /// One pointer seen by the event system.
  struct Pointer {
    int Id = 0;
    engine::Vector2 ScreenPosition{0, 0};
    /// The frame in which it was last cast for.
    int FrameCount = 0;
    engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(ScreenPosition); }
  };

  /// The camera the hits are reported for.
  engine::Ref<engine::Camera> attachedCamera;
  /// The object every hit lands on.
  engine::Ref<engine::GameObject> receiver;
  /// How far in front of the camera the reported hit lies (world units).
  float distanceFromCamera = 1.0f;
  REFLECT(attachedCamera, receiver, distanceFromCamera)

  /// A screen position in units of the shorter screen side: on a portrait
  /// 1080 x 1920 screen x runs 0..1 and y 0..1.78.
  static engine::Vector2 NormalizePointer(engine::Vector2 screenPosition);

  engine::Camera* eventCamera() const { return attachedCamera.Get(); }

  /// The position of the latest pointer cast for; kept after every pointer left.
  engine::Vector2 ScreenPosition() const { return screenPosition_; }
  engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(screenPosition_); }

  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;

  /// The tracked pointers, in the order they were first seen.
  const std::vector<Pointer>& GetPointers() const { return pointers; }
  std::optional<Pointer> GetPointer(int id) const;

  /// Forgets the pointers not cast for in the current frame.
  void ManualLateUpdate();

 private:
  engine::Vector2 screenPosition_{0, 0};
  // A handful of fingers at most: a flat list beats a map and keeps first-seen order.
  std::vector<Pointer> pointers;
};

}  // namespace Vexlo
