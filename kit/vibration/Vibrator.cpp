/*
 * Sends pulses to the haptics plugin in two steps: Allow decides whether enough time has passed,
 * then Fire makes the plugin call and keeps its exceptions from the caller. The four kinds of
 * pulse share one time limit, so a weak pulse can suppress a strong one right after it.
 */
#include "kit/vibration/Vibrator.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Services.h"
#include "kit/sdk/Haptics.h"

namespace Vexlo::HyperCasual {

Vibrator& Vibrator::Instance() { return engine::Services::Current().Get<Vibrator>(); }

Vibrator::Vibrator(TimeSource now) : now_(now ? std::move(now) : TimeSource(&Clock::now)) {
  enabled_ = sdk::Haptics::HasVibrator();
}

bool Vibrator::Allow() {
  auto now = now_();
  // A gap of exactly 125 ms passes. A refused request leaves lastFireTime_ alone, so a stream of
  // requests cannot keep pushing the next pulse back.
  if (lastFireTime_ && now - *lastFireTime_ < minInterval) return false;
  lastFireTime_ = now;
  return true;
}

template <class F>
void Vibrator::Fire(F&& pulse) {
  try {
    pulse();
  } catch (...) {
    auto error = std::current_exception();
    engine::ReportCurrentException(nullptr, "Vibrator");
    if (onError_) engine::Guarded(nullptr, "Vibrator.OnError", [&] { onError_(error); });
  }
}

void Vibrator::VibrateWeak() {
  if (Allow()) Fire([this] { sdk::Haptics::Vibrate(AndroidWeakDuration); });
}

void Vibrator::VibrateStrong() {
  if (Allow()) Fire([this] { sdk::Haptics::Vibrate(AndroidStrongDuration); });
}

void Vibrator::VibrateDefault() {
  if (Allow()) Fire([] { sdk::Haptics::VibrateDefault(); });
}

void Vibrator::VibrateEngineApi() {
  if (Allow() && sdk::Haptics::DeviceSupportsVibration()) Fire([] { sdk::Haptics::HandheldVibrate(); });
}

}  // namespace Vexlo::HyperCasual
