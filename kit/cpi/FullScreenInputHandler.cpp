/*
 * Answers the UI event system's casts with a hit on one receiver and records the pointer behind
 * each cast. Raycast stamps a pointer's entry with the current frame, and ManualLateUpdate drops
 * the entries with an older stamp. The order matters: the clean-up must follow the frame's casts,
 * or pointers still held would be dropped.
 */
#include "kit/cpi/FullScreenInputHandler.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"

namespace Vexlo {

REGISTER_COMPONENT(FullScreenInputHandler)

engine::Vector2 FullScreenInputHandler::NormalizePointer(engine::Vector2 screenPosition) {
  // On a 1080 x 1920 screen the point (540, 960) becomes (0.5, 0.89). A screen without a size
  // gives (0, 0) rather than a division by zero.
  float side = static_cast<float>(std::min(engine::Screen::width(), engine::Screen::height()));
  if (side <= 0) return {0, 0};
  return screenPosition / side;
}

void FullScreenInputHandler::Raycast(engine::PointerEventData& eventData,
                                     std::vector<engine::RaycastResult>& results) {
  engine::Vector2 p = eventData.position;
  // The far edges are outside: at a width of 1080, x may be 0 but not 1080.
  if (p.x < 0 || p.y < 0 || p.x >= engine::Screen::width() || p.y >= engine::Screen::height()) return;

  engine::RaycastResult hit;
  hit.gameObject = receiver;
  hit.module = engine::Ref<engine::BaseRaycaster>(this);
  hit.distance = distanceFromCamera;
  hit.index = static_cast<float>(results.size());
  if (auto* camera = attachedCamera.Get()) {
    engine::Vector3 forward = camera->transform().forward();
    // The point lies straight ahead of the camera, so it is the same wherever the pointer is;
    // hit.screenPosition carries the pointer's place.
    hit.worldPosition = camera->transform().position() + forward * distanceFromCamera;
    hit.worldNormal = -forward;
  }
  hit.screenPosition = p;
  results.push_back(hit);

  // Shared by all pointers: with two fingers down, the last one cast for wins.
  screenPosition_ = p;
  int frame = static_cast<int>(engine::Time::frameCount());
  auto it = pointers.find(eventData.pointerId);
  if (it != pointers.end()) {
    it->second.ScreenPosition = p;
    it->second.FrameCount = frame;
  } else {
    pointers.emplace(eventData.pointerId, Pointer{eventData.pointerId, p, frame});
  }
}

std::vector<FullScreenInputHandler::Pointer> FullScreenInputHandler::GetPointers() const {
  std::vector<Pointer> out;
  for (auto& [id, pointer] : pointers) out.push_back(pointer);
  return out;
}

const FullScreenInputHandler::Pointer* FullScreenInputHandler::GetPointer(int id) const {
  auto it = pointers.find(id);
  // Points into the map, so it is valid until ManualLateUpdate erases that entry.
  return it == pointers.end() ? nullptr : &it->second;
}

void FullScreenInputHandler::ManualLateUpdate() {
  int frame = static_cast<int>(engine::Time::frameCount());
  // Ids are gathered first because erasing inside the range loop would invalidate its iterator.
  std::vector<int> stale;
  for (auto& [id, pointer] : pointers) {
    if (pointer.FrameCount < frame) stale.push_back(id);
  }
  for (int id : stale) pointers.erase(id);
}

}  // namespace Vexlo
