#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/events/EventHandlers.h"

namespace Vexlo {
class FullScreenInputHandler;
}
namespace Vexlo::HyperCasual {
class CpiTestKit;
class LevelComplete;
}  // namespace Vexlo::HyperCasual

namespace CpiSample {

class Level;

/// The CPI test kit's sample app: plays the listed levels one after another
/// for ever, reports each start and clear to the kit, and keeps its own
/// level counter in the preferences store. It takes the pointer events that
/// reach the full-screen input handler's receiver (its own object).
class Main : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  static constexpr const char* levelIndexKey = "levelIndex";
  static constexpr double kResultSeconds = 3;

  /// Resource paths of the level templates.
  std::vector<std::string> levelNames{"Level0"};
  engine::Ref<Vexlo::HyperCasual::LevelComplete> levelComplete;
  engine::Ref<Vexlo::FullScreenInputHandler> inputHandler;
  /// The scene's kit (created by the launcher) when unset.
  engine::Ref<Vexlo::HyperCasual::CpiTestKit> cpiTestKit;
  REFLECT(levelNames, levelComplete, inputHandler, cpiTestKit)

  engine::Ref<Level> level;
  int levelIndex = 0;
  bool pointerDown = false;
  /// A pending jump by that many levels.
  std::optional<int> levelMoveRequest;
  bool coLevelRunning = false;

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  engine::Routine CoLevel();
  /// The level name for a level counter: the names repeat endlessly.
  const std::string& LevelNameFor(int index) const;

 private:
  Vexlo::HyperCasual::CpiTestKit* Kit();
  Level* ActiveLevel() const;
  void LoadLevel();
};

}  // namespace CpiSample
