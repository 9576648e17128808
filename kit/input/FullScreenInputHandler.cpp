/*
 * Answers UI ray casts with a single hit on the receiver and keeps a list of the pointers cast
 * for. Raycast ignores positions off the screen, appends the hit, then updates or adds the
 * pointer's record with the current frame number. ManualLateUpdate drops records with an older
 * number, so it has to run after the frame's casts; run earlier, it would forget pointers still
 * held.
 */
#include "kit/input/FullScreenInputHandler.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"

namespace Vexlo {

REGISTER_COMPONENT(FullScreenInputHandler)

engine::Vector2 FullScreenInputHandler::NormalizePointer(engine::Vector2 screenPosition) {
  // A screen that reports no size must not turn positions into infinities.
  int side = std::max(1, std::min(engine::Screen::width(), engine::Screen::height()));
  return screenPosition / static_cast<float>(side);
}

void FullScreenInputHandler::Raycast(engine::PointerEventData& eventData,
                                     std::vector<engine::RaycastResult>& results) {
  engine::Vector2 position = eventData.position;
  // The far edges are excluded: on a 1080 wide screen x = 1079 is inside and 1080 is not. A
  // pointer outside is not recorded, so it ages out like a lifted one.
  if (position.x < 0 || position.y < 0 || position.x >= static_cast<float>(engine::Screen::width()) ||
      position.y >= static_cast<float>(engine::Screen::height())) {
    return;
  }

  // A missing camera throws here, before anything is recorded: the event
  // system's boundary logs it and the other casters still answer.
  const engine::Transform& cameraTransform = attachedCamera->transform();
  engine::Vector3 forward = cameraTransform.forward();

  engine::RaycastResult hit;
  hit.gameObject = receiver;
  hit.module = engine::Ref<engine::BaseRaycaster>(this);
  hit.distance = distanceFromCamera;
  hit.index = static_cast<float>(results.size());
  hit.worldPosition = cameraTransform.position() + forward * distanceFromCamera;
  hit.worldNormal = -forward;
  hit.screenPosition = position;
  hit.depth = 0;
  hit.sortingLayer = 0;
  hit.sortingOrder = 0;
  results.push_back(hit);

  screenPosition_ = position;
  int frame = static_cast<int>(engine::Time::frameCount());
  // Updating in place keeps one record per id and its place in first-seen order.
  for (Pointer& p : pointers) {
    if (p.Id == eventData.pointerId) {
      p.ScreenPosition = position;
      p.FrameCount = frame;
      return;
    }
  }
  pointers.push_back({eventData.pointerId, position, frame});
}

std::optional<FullScreenInputHandler::Pointer> FullScreenInputHandler::GetPointer(int id) const {
  for (const Pointer& p : pointers) {
    if (p.Id == id) return p;
  }
  return std::nullopt;
}

void FullScreenInputHandler::ManualLateUpdate() {
  int frame = static_cast<int>(engine::Time::frameCount());
  // A record stamped 100 survives the call in frame 100 and goes in frame 101 unless cast for
  // again.
  std::erase_if(pointers, [frame](const Pointer& p) { return p.FrameCount < frame; });
}

}  // namespace Vexlo
