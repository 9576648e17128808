/*
 * Keeps a working parameter set that carries upgrades and applies it to the current character.
 * Init picks that set, either the saved one or a fresh copy of the level manager's asset, and
 * loads the fever set. ChangePlayerParameter adds upgrade amounts and saves the result.
 * SetPlayerParameters removes the previous character, attaches sensors, a collider and a fart
 * cloud to the new one, and hands them over with both sets in one SetParameters call;
 * CoSetPlayerParameters does the same once a pause has ended. Either path makes the working set on
 * demand if Init has not filled it.
 */
#include "game/player/PlayerParametersController.h"

#include <fmt/format.h>

#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/player/PlayerMain.h"
#include "game/player/Sensors.h"
#include "game/sound/SoundPlayer.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(PlayerParametersController)
REGISTER_COMPONENT(FartType)
REGISTER_COMPONENT(PlayerSetUpper)

namespace {
constexpr int kPlayerLayer = 8;

void SetLayerRecursively(engine::GameObject& object, int layer) {
  object.SetLayer(layer);
  for (engine::Transform* child : object.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}
}  // namespace

// Makes a new object on every call, because the asset is shared and upgrades write into the set.
// With no game manager, level manager or asset, the set keeps the struct's zero defaults.
std::shared_ptr<PlayerParameter> PlayerParametersController::SetOriginalParameters() {
  auto p = std::make_shared<PlayerParameter>();
  GameManager* gm = GameManager::instance();
  auto asset = gm && gm->LevelManager() ? gm->LevelManager()->PlayerParameterScriptable() : nullptr;
  if (asset) *p = asset->parameters;
  Log::Info(fmt::format("SaveUserParameter : fartSize({}, {})fartForce{}", p->fartSize.x, p->fartSize.y, p->fartForce));
  return p;
}

void PlayerParametersController::Init() {
  GameManager* gm = GameManager::instance();
  bool strengthen = gm && gm->LevelManager() && gm->LevelManager()->isStrentghenFart();
  if (strengthen) {
    _tmpPlayerParameters = gm->SaveData().playerParameter;
    // With nothing stored yet, a fresh copy of the asset's values takes its place and is saved
    // straight away.
    if (!_tmpPlayerParameters) _tmpPlayerParameters = SetOriginalParameters();
    gm->SaveParameter(_tmpPlayerParameters);
  } else {
    _tmpPlayerParameters = SetOriginalParameters();
  }
  _tmpFeverParameters = engine::Resources::LoadData<PlayerParameterScriptable>(kFeverParameters);
  // Logged but not fatal: SetPlayerParameters then uses the normal set for fever as well.
  if (!_tmpFeverParameters) Log::Error(std::string("missing fever parameters ") + kFeverParameters);
}

void PlayerParametersController::ChangePlayerParameter(float addFartForce, float addFartInterval, float addFartRange,
                                                       engine::Vector2 addFartSize) {
  PlayerMain* player = target.Get();
  GameManager* gm = GameManager::instance();
  if (!_tmpPlayerParameters) _tmpPlayerParameters = SetOriginalParameters();
  // The player's own normal set is preferred as the base. Without one, base points at the working
  // set itself, the same object that is written through p, so repeated upgrades add up there.
  const PlayerParameter* base = player && player->NormalParameters() ? player->NormalParameters() : _tmpPlayerParameters.get();
  PlayerParameter& p = *_tmpPlayerParameters;
  float fartForce = base->fartForce + addFartForce;
  // The interval upgrade is subtracted, and the floor keeps the duration from going negative: 0.2
  // less 0.05 gives 0.15, while 0.2 less 0.3 gives 0.
  float stop = std::max(0.0f, base->stopAddForceDuration - addFartInterval);
  float startSpeed = base->fartStartSpeed + addFartRange;
  engine::Vector2 size = base->fartSize + addFartSize;
  p.fartForce = fartForce;
  p.stopAddForceDuration = stop;
  p.fartStartSpeed = startSpeed;
  p.fartSize = size;
  if (player) player->SetNormalParameters(p);
  if (gm) gm->SaveParameter(_tmpPlayerParameters);
  Log::Info(fmt::format("Strengthen&SaveUserParameter fartForce: {}stopAddForceDuration{}fartStartSpeed{}", p.fartForce,
                        p.stopAddForceDuration, p.fartStartSpeed));
}

void PlayerParametersController::SetPlayerParameters() {
  // Setting up the same character twice must not destroy it, hence the comparison with target.
  // This runs before the target check, so the previous character goes even when there is no new
  // one.
  if (PlayerMain* before = beforeTarget.Get(); before && before != target.Get()) {
    scene().DestroyImmediate(before->gameObject());
  }
  PlayerMain* player = target.Get();
  if (!player) {
    Log::Error("PlayerParametersController has no target");
    return;
  }
  player->gameObject().SetActive(true);
  player->transform().SetParent(&transform(), true);
  beforeTarget = target;
  GameManager* gm = GameManager::instance();
  if (gm && gm->playerMain) SetLayerRecursively(gm->playerMain->gameObject(), kPlayerLayer);

  std::vector<ItemDetector*> detectors;
  if (player->spineRigidbody) detectors.push_back(&player->spineRigidbody->gameObject().AddComponent<ItemDetector>());
  for (auto& hand : player->hands) {
    if (hand) detectors.push_back(&hand->gameObject().AddComponent<ItemDetector>());
  }
  for (auto& foot : player->feet) {
    if (foot) detectors.push_back(&foot->gameObject().AddComponent<ItemDetector>());
  }

  if (!raycastColliderOrigin.empty() && player->spineRigidbody) {
    auto collider = engine::Instantiate(scene(), raycastColliderOrigin.path, &player->spineRigidbody->gameObject());
    if (collider.root) {
      collider.root->transform().SetLocalPosition(engine::Vector3(0.0f));
      collider.root->SetActive(true);
    }
  }

  engine::ParticleSystem* cloud = nullptr;
  std::string fartPath = std::string(kFartFolder) + (gm ? gm->AbTests().Fart : std::string());
  auto fartTemplate = engine::Resources::LoadTemplate(fartPath);
  auto& upper = player->UpperRigidbodies();
  // Without a template or a first upper body, the character's existing cloud stays and
  // SetParameters receives a null cloud.
  if (fartTemplate && !upper.empty() && upper[0]) {
    engine::GameObject& lowest = upper[0]->gameObject();
    engine::Vector3 scale{1.0f};
    engine::Quaternion rotation = engine::Math::Identity();
    // Scale and rotation have to be read before the old cloud is destroyed. The position comes
    // from the new template's FartType instead.
    if (auto* old = lowest.GetComponentInChildren<engine::ParticleSystem>()) {
      scale = old->transform().localScale();
      rotation = old->transform().localRotation();
      scene().DestroyImmediate(old->gameObject());
    }
    auto made = engine::Instantiate(scene(), *fartTemplate, &lowest);
    if (made.root) {
      FartType* type = made.root->GetComponent<FartType>();
      made.root->transform().SetLocalPosition(type ? type->setPosition : engine::Vector3(0.0f));
      made.root->transform().SetLocalScale(scale);
      made.root->transform().SetLocalRotation(rotation);
      cloud = made.root->GetComponentInChildren<engine::ParticleSystem>(true);
    }
  }

  if (!_tmpPlayerParameters) _tmpPlayerParameters = SetOriginalParameters();
  PlayerParameter feverSet = _tmpFeverParameters ? _tmpFeverParameters->parameters : *_tmpPlayerParameters;
  player->SetParameters(*_tmpPlayerParameters, feverSet, normal.Get(), fever.Get(), detectors, cloud,
                        gm && gm->LevelManager() ? gm->LevelManager()->PlayerControl() : nullptr);
}

engine::Routine PlayerParametersController::CoSetPlayerParameters() {
  // The manager is looked up again at each check, and having none counts as not paused, so the
  // wait ends.
  co_await engine::WaitWhile([] {
    GameManager* gm = GameManager::instance();
    return gm && gm->gameState() == GameManager::GameState::Pause;
  });
  SetPlayerParameters();
}

}  // namespace game
