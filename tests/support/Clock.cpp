/*
 * Forwards each call straight to engine::Time and keeps no state, so values are those of the
 * engine's own clock at the moment of the call.
 */
#include "Clock.h"

#include "engine/core/Time.h"

namespace testsupport {

long long Clock::frameCount() { return engine::Time::frameCount(); }
double Clock::time() { return engine::Time::time(); }
double Clock::unscaledTime() { return engine::Time::unscaledTime(); }
double Clock::fixedTime() { return engine::Time::fixedTime(); }
float Clock::unscaledDeltaTime() { return engine::Time::unscaledDeltaTime(); }
float Clock::fixedDeltaTime() { return engine::Time::fixedDeltaTime(); }
float Clock::maximumDeltaTime() { return engine::Time::maximumDeltaTime(); }
int Clock::targetFrameRate() { return engine::Time::targetFrameRate(); }
void Clock::SetTimeScale(float scale) { engine::Time::SetTimeScale(scale); }
void Clock::SetFixedDeltaTime(float step) { engine::Time::SetFixedDeltaTime(step); }
// Writes the stored delta directly and runs no frame; callbacks called by hand afterwards read
// this value.
void Clock::SetFrameDelta(float seconds) { engine::Time::Mutable().deltaTime = seconds; }

}  // namespace testsupport
