#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Vexlo::HyperCasual::sdk {

/// One vibration the device was asked for.
struct HapticPulse {
  enum class Kind { Duration, DefaultPattern, Handheld };
  Kind kind = Kind::Duration;
  long long milliseconds = 0;  // for Duration
  double time = 0;             // seconds of the run
  long long frame = 0;
};

/// Stand-in for the haptics plugin and the engine's own vibration calls.
/// Desktops cannot vibrate: every pulse is recorded (in memory and in
/// "haptics.jsonl" in the data folder) instead. settings() decides whether
/// the "device" has a vibrator and whether the plugin fails.
class Haptics {
 public:
  struct Settings {
    bool hasVibrator = true;
    bool supportsVibration = true;
    /// When set, every vibration request throws std::runtime_error with this text.
    std::optional<std::string> failure;
  };
  static Settings& settings();

  static void Vibrate(long long milliseconds);
  static void VibrateDefault();
  static bool HasVibrator();
  /// The engine's question and its default vibration.
  static bool DeviceSupportsVibration();
  static void HandheldVibrate();

  static const std::vector<HapticPulse>& Pulses();
  static void Reset();

  static constexpr const char* kLogFileName = "haptics.jsonl";
};

}  // namespace Vexlo::HyperCasual::sdk
