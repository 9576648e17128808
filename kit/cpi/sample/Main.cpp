/*
 * Runs the sample's endless level loop. Update starts CoLevel whenever none is running; the
 * routine loads a level, waits until it ends or a jump is requested, adjusts the counter and
 * finishes, so the next Update loads again. The fixed and frame steps go to the active level,
 * along with the pointer state gathered from the UI events and the input handler. LoadLevel throws
 * when there is no level to play.
 */
#include "kit/cpi/sample/Main.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/input/FullScreenInputHandler.h"
#include "kit/cpi/LevelComplete.h"
#include "kit/cpi/sample/Level.h"

namespace CpiSample {

REGISTER_COMPONENT_AS(Main, "CpiSample.Main")

using Vexlo::HyperCasual::CpiTestKit;

void Main::Start() {
  // The display's rate, rounded half to even (59.94 Hz gives 60).
  engine::Time::SetTargetFrameRate(static_cast<int>(std::nearbyint(static_cast<double>(engine::Screen::refreshRate()))));
  // CoLevel picks the level by this counter, so it has to be read before the first level loads.
  levelIndex = static_cast<int>(engine::Preferences::GetInt(levelIndexKey, 0));
}

void Main::FixedUpdate() {
  Level* current = ActiveLevel();
  if (!current) return;
  engine::Vector2 pointer = inputHandler ? inputHandler->NormalizedScreenPosition() : engine::Vector2(0, 0);
  // The physics system advances the world by this same fixed step right
  // after the step's FixedUpdate calls, as the sample's own stepping would.
  current->ManualFixedUpdate(engine::Time::fixedDeltaTime(), pointerDown, pointer);
}

void Main::Update() {
  if (!coLevelRunning) StartRoutine(CoLevel());
  if (Level* current = ActiveLevel()) current->ManualUpdate(engine::Time::deltaTime());
}

void Main::LateUpdate() {
  // Done late in the frame, once the frame's casts have marked the pointers that are still there.
  if (auto* handler = inputHandler.Get()) handler->ManualLateUpdate();
}

void Main::OnPointerDown(engine::PointerEventData&) { pointerDown = true; }
void Main::OnPointerUp(engine::PointerEventData&) { pointerDown = false; }

CpiTestKit* Main::Kit() {
  // Looked up on first use and then kept; if the launch fails, the callers get null and skip their
  // report.
  if (!cpiTestKit) cpiTestKit = engine::Ref<CpiTestKit>(Vexlo::HyperCasual::CpiTestKitLauncher::Launch(scene()));
  return cpiTestKit.Get();
}

Level* Main::ActiveLevel() const {
  Level* current = level.Get();
  // An inactive level gets no steps, but CoLevel reads the reference itself and goes on waiting
  // for it.
  return current && current->gameObject().activeInHierarchy() ? current : nullptr;
}

const std::string& Main::LevelNameFor(int index) const {
  if (levelNames.empty()) throw std::runtime_error("Main.levelNames is empty: there is no level to play");
  int count = static_cast<int>(levelNames.size());
  // A jump back from level 0 gives a negative counter; it still names a level.
  int slot = ((index % count) + count) % count;
  // With 3 names, counter 7 gives slot 1 and -1 gives slot 2; a plain % would leave -1 negative.
  return levelNames[static_cast<std::size_t>(slot)];
}

void Main::LoadLevel() {
  if (auto* banner = levelComplete.Get()) banner->Hide();
  if (Level* old = level.Get()) {
    old->gameObject().SetActive(false);
    scene().Destroy(old->gameObject());
  }
  level.Reset();

  if (auto* placed = GetComponentInChildren<Level>()) {
    // The message says that the level placed in the scene is used and nothing is loaded from
    // Resources.
    engine::Log::Warning("シーンに置いてあるレベルを使います。Resourcesからロードしません。");
    level = engine::Ref<Level>(placed);
  } else {
    const std::string& name = LevelNameFor(levelIndex);
    // The message says that the level is missing and names its file.
    if (!engine::Resources::LoadTemplate(name)) throw std::runtime_error("レベルがないよ!! ファイル名=" + name);
    auto result = engine::Instantiate(scene(), name, &gameObject());
    Level* loaded = result.root ? result.root->GetComponentInChildren<Level>() : nullptr;
    if (!loaded) {
      // A template without a Level would otherwise leave its objects in the scene.
      if (result.root) scene().Destroy(*result.root);
      throw std::runtime_error("レベルがないよ!! ファイル名=" + name);
    }
    level = engine::Ref<Level>(loaded);
  }
  level->ManualStart(*this);
  // Sent for each load, so a replay after a loss reports another start, while an end is reported
  // for a clear alone.
  if (auto* kit = Kit()) kit->OnLevelStart();
}

engine::Routine Main::CoLevel() {
  // Stays set if LoadLevel throws, so Update does not try the same load again each frame.
  coLevelRunning = true;
  LoadLevel();

  // Nothing the old level used is needed any more.
  engine::Resources::ClearCache();
  co_await engine::NextFrame();

  for (;;) {
    Level* current = level.Get();
    if (!current || current->End() || levelMoveRequest) break;
    co_await engine::NextFrame();
  }

  // Tested before the result: a level cleared in the same frame as a jump request shows no banner
  // and reports no end. From counter 4, a request of -2 leads to 2.
  if (levelMoveRequest) {
    levelIndex += *levelMoveRequest;
    levelMoveRequest.reset();
    engine::Preferences::SetInt(levelIndexKey, levelIndex);
    coLevelRunning = false;
    co_return;
  }

  Level* ended = level.Get();
  if (!ended || !ended->Cleared()) {
    // Lost (or gone): the same level is played again.
    coLevelRunning = false;
    co_return;
  }

  if (auto* banner = levelComplete.Get()) banner->Show();
  // With 3 names this is true at counter 2 but not at 5, so it marks the end of the first pass
  // through the list.
  bool justLooped = levelIndex + 1 == static_cast<int>(levelNames.size());
  if (auto* kit = Kit()) kit->OnLevelEnd(justLooped);
  // coLevelRunning is still set during the wait, which keeps Update from loading the next level
  // under the banner.
  co_await engine::WaitSeconds(kResultSeconds);
  levelIndex += 1;
  engine::Preferences::SetInt(levelIndexKey, levelIndex);
  coLevelRunning = false;
}

}  // namespace CpiSample
