/*
 * Records vibration requests instead of performing them. The three request methods funnel into
 * Pulse, which stamps the request, logs it and adds it to the list that Pulses exposes, while the
 * two capability queries just read the settings.
 */
#include "kit/sdk/Haptics.h"

#include <stdexcept>

#include "engine/core/Json.h"
#include "kit/sdk/EventLogFile.h"

namespace Vexlo::HyperCasual::sdk {
namespace {

struct HapticsState {
  Haptics::Settings settings;
  std::vector<HapticPulse> pulses;
};

HapticsState& State() {
  static HapticsState state;
  return state;
}

void Pulse(HapticPulse::Kind kind, long long milliseconds) {
  auto& state = State();
  // Thrown before anything is stored, so a failed request leaves no trace in the file or in
  // memory.
  if (state.settings.failure) throw std::runtime_error(*state.settings.failure);
  engine::Json line = StampedLine();
  // Time and frame are taken back from the stamped line, so the pulse in memory and its log entry
  // agree exactly.
  HapticPulse pulse{kind, milliseconds, line["time"].get<double>(), line["frame"].get<long long>()};
  line["kind"] = kind == HapticPulse::Kind::Duration ? "duration"
                 : kind == HapticPulse::Kind::DefaultPattern ? "default"
                                                             : "handheld";
  if (kind == HapticPulse::Kind::Duration) line["milliseconds"] = milliseconds;
  AppendEventLine(Haptics::kLogFileName, line);
  state.pulses.push_back(pulse);
}

}  // namespace

Haptics::Settings& Haptics::settings() { return State().settings; }

void Haptics::Vibrate(long long milliseconds) { Pulse(HapticPulse::Kind::Duration, milliseconds); }
void Haptics::VibrateDefault() { Pulse(HapticPulse::Kind::DefaultPattern, 0); }
bool Haptics::HasVibrator() { return State().settings.hasVibrator; }
bool Haptics::DeviceSupportsVibration() { return State().settings.supportsVibration; }
void Haptics::HandheldVibrate() { Pulse(HapticPulse::Kind::Handheld, 0); }

const std::vector<HapticPulse>& Haptics::Pulses() { return State().pulses; }
void Haptics::Reset() { State() = HapticsState{}; }

}  // namespace Vexlo::HyperCasual::sdk
