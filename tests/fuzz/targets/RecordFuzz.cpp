/*
 * Checks that records read from arbitrary text are stable once written. One target goes through
 * the kit's storage by way of preferences, the other reads a progress record directly.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/core/Json.h"
#include "engine/core/Preferences.h"
#include "game/framework/SaveData.h"
#include "kit/data/CpiTestKitSaveData.h"
#include "kit/data/SystemServiceStorage.h"
#include "tests/fuzz/targets/FuzzTarget.h"

namespace game {

namespace {

/// Whatever was read must be written and read back to the same record.
template <class T>
void ExpectRoundTrip(const T& record) {
  std::string text = engine::ToJson(record);
  T again{};
  FUZZ_CHECK(engine::FromJsonKeepingValid(text, again).empty());
  // Comparing texts needs no equality operator on T, but a field that ToJson leaves out is not
  // compared.
  FUZZ_CHECK(engine::ToJson(again) == text);
}

}  // namespace

FUZZ_TARGET(kit_record) {
  using Storage = Vexlo::HyperCasual::SystemServiceStorage;
  engine::Preferences::Open({});
  engine::Preferences::SetString(Storage::kSaveDataKey, input);
  Storage storage;
  storage.LoadSaveData(nullptr);
  FUZZ_CHECK(storage.saveData != nullptr);
  ExpectRoundTrip(*storage.saveData);
  game::SaveData progress = storage.LoadUserData<game::SaveData>();
  ExpectRoundTrip(progress);
  bool created = false;
  // The same input goes under a second key, so one corpus exercises both loaders.
  engine::Preferences::SetString(Vexlo::HyperCasual::CpiTestKitSaveData::kSaveDataKey, input);
  ExpectRoundTrip(Vexlo::HyperCasual::CpiTestKitSaveData::LoadOrCreate(created));
}

FUZZ_TARGET(progress_record) {
  game::SaveData record;
  try {
    // Only a format error ends the run. The returned problems are ignored, because a partly read
    // record must round-trip too.
    engine::FromJsonKeepingValid(input, record);
  } catch (const engine::JsonFormatError&) {
    return;
  }
  ExpectRoundTrip(record);
}

}  // namespace game
