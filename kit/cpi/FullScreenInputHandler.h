#pragma once
#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/ui/events/BaseRaycaster.h"

namespace Vexlo {

/// Makes the whole screen one touch surface for the UI event system: every
/// point on the screen hits `receiver`, which so gets the pointer events no
/// other UI object takes. On the way it keeps where each pointer is.
class FullScreenInputHandler : public engine::BaseRaycaster {
 public:
  /// One pointer as last cast for.
  struct Pointer {
    int Id = 0;
    engine::Vector2 ScreenPosition{0, 0};
    int FrameCount = 0;
    engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(ScreenPosition); }
  };

  engine::Ref<engine::Camera> attachedCamera;
  engine::Ref<engine::GameObject> receiver;
  float distanceFromCamera = 10;
  REFLECT(attachedCamera, receiver, distanceFromCamera)

  /// A screen position divided by the shorter screen side, so a normalised
  /// distance of 1 is always that side's length.
  static engine::Vector2 NormalizePointer(engine::Vector2 screenPosition);

  engine::Camera* eventCamera() const { return attachedCamera.Get(); }
  /// The latest pointer position seen, pixels; kept after every pointer left.
  engine::Vector2 ScreenPosition() const { return screenPosition_; }
  engine::Vector2 NormalizedScreenPosition() const { return NormalizePointer(screenPosition_); }

  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
  std::vector<Pointer> GetPointers() const;
  const Pointer* GetPointer(int id) const;
  /// Forgets the pointers not cast for in this frame; call once per frame
  /// after the UI event system has run.
  void ManualLateUpdate();

  std::map<int, Pointer> pointers;

 private:
  engine::Vector2 screenPosition_{0, 0};
};

}  // namespace Vexlo
