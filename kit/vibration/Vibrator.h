#pragma once
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace Vexlo::HyperCasual {

/// Short haptic pulses through the haptics plugin, at most one per 0.125 s;
/// requests in between are dropped. Plugin errors are logged and handed to
/// OnError, never to the caller.
class Vibrator {
 public:
  using Clock = std::chrono::steady_clock;
  using TimeSource = std::function<Clock::time_point()>;

  /// The running engine's vibrator, created on first use.
  static Vibrator& Instance();

  /// `now` defaults to the steady clock: a wall clock set back by the user
  /// would otherwise silence vibration until it caught up again.
  explicit Vibrator(TimeSource now = {});

  /// Whether the device could vibrate when this was created.
  bool Enabled() const { return enabled_; }
  int AndroidWeakDuration = 16;
  int AndroidStrongDuration = 125;
  bool IosOldVibratorReplacementEnabled = false;
  bool IosHasOldVibrator() const { return iosHasOldVibrator_; }
  void SetOnError(std::function<void(std::exception_ptr)> onError) { onError_ = std::move(onError); }

  static constexpr std::chrono::milliseconds minInterval{125};
  /// The last allowed vibration; none yet means the next one is allowed.
  std::optional<Clock::time_point> lastFireTime() const { return lastFireTime_; }

  void VibrateWeak();
  void VibrateStrong();
  void VibrateDefault();
  /// The engine's own default vibration, where the device supports it.
  void VibrateEngineApi();

 private:
  bool Allow();
  template <class F>
  void Fire(F&& pulse);

  TimeSource now_;
  bool enabled_ = false;
  bool iosHasOldVibrator_ = false;
  std::function<void(std::exception_ptr)> onError_;
  std::optional<Clock::time_point> lastFireTime_;
};

}  // namespace Vexlo::HyperCasual
