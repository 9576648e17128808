/*
 * Collects the virtual cameras below it, starts from the first, lets a matching name replace it
 * and deactivates the objects of the others.
 */
#include "game/content/CameraTester.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(CameraTester)

void CameraTester::Init() {
  std::vector<engine::VirtualCamera*> cameras = GetComponentsInChildren<engine::VirtualCamera>();
  ActiveCamera = cameras.empty() ? nullptr : cameras.front();
  for (engine::VirtualCamera* camera : cameras) {
    if (camera->gameObject().name().find("11") != std::string::npos) ActiveCamera = camera;
  }
  // Reached only when no camera was found, as the first one is taken by default.
  if (!ActiveCamera) {
    engine::Log::Error("ActiveCamera is null");
    ActiveCamera = cameras.empty() ? nullptr : cameras.front();
  }
  for (engine::VirtualCamera* camera : cameras) {
    if (camera != ActiveCamera.Get()) camera->gameObject().SetActive(false);
  }
}

}  // namespace game
