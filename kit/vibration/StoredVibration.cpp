/*
 * Writes the user's vibration switch into the kit record and saves it; without a record it logs an
 * error and changes nothing.
 */
#include "kit/vibration/StoredVibration.h"

#include "engine/core/Log.h"

namespace Vexlo::HyperCasual {

void StoredVibration::SetEnableVibration(bool enabled) {
  if (!storage_.saveData) {
    engine::Log::Error("SetEnableVibration: there is no kit record yet; the switch is not stored");
    return;
  }
  storage_.saveData->vibrationEnabled = enabled;
  storage_.Save();
}

}  // namespace Vexlo::HyperCasual
