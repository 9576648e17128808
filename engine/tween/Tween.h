#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Transform;

/// How the runs of a looping tween follow one another. Stored in templates as ints.
enum class LoopType : int {
  Restart = 0,      // every run starts again from the start value
  Yoyo = 1,         // runs alternate forward and backward
  Incremental = 2,  // every run continues from where the last one ended
};

/// When a tween advances. Stored in templates as ints.
enum class UpdateType : int {
  Normal = 0,  // once per frame, after the components' Update
  Late = 1,    // once per frame, after the components' LateUpdate
  Fixed = 2,   // once per physics step, before the simulation
  Manual = 3,  // only through Tween::ManualUpdate
};

/// The curve a path tween follows through its waypoints. Stored in templates as ints.
enum class PathType : int {
  Linear = 0,      // straight segments
  CatmullRom = 1,  // a smooth curve through every waypoint
  CubicBezier = 2, // waypoints in threes: control out, control in, point
};

/// How a rotation tween travels to its end angles.
enum class RotateMode : int {
  Fast = 0,           // the shortest way; never more than half a turn
  FastBeyond360 = 1,  // the Euler angles themselves, so 720 spins twice
};

namespace tween_detail {
struct TweenCore;
class TweenPlugin;
}  // namespace tween_detail

/// What every tween handle can ask. A handle is a generational id: once its
/// tween is killed every query answers "gone" and every command does nothing,
/// so handles may be kept for as long as one likes.
class TweenHandleBase {
 public:
  TweenHandleBase() = default;

  /// Not killed (a completed tween with auto-kill off is still active).
  bool IsActive() const;
  /// Active, not paused, not complete.
  bool IsPlaying() const;
  bool IsComplete() const;
  /// Inside a sequence, which controls it.
  bool IsNested() const;
  /// One run, without delay or loops; 0 when gone.
  float Duration() const;
  /// Time played since the delay, across loops.
  float Elapsed() const;
  int CompletedLoops() const;

  /// Stops the tween for good; with `complete` it first jumps to its end
  /// (OnComplete runs). OnKill runs either way.
  void Kill(bool complete = false) const;
  /// Jumps to the end: the end value is applied and OnComplete runs.
  void Complete() const;
  void Pause() const;
  void Play() const;
  /// Back to the start values and playing again.
  void Restart(bool includeDelay = true) const;
  /// Back to the start values, paused.
  void Rewind(bool includeDelay = true) const;

  friend bool operator==(const TweenHandleBase& a, const TweenHandleBase& b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_;
  }

  /// For the library itself: the live tween, or null.
  tween_detail::TweenCore* core() const;

 protected:
  explicit TweenHandleBase(const tween_detail::TweenCore* core);
  void CopyFrom(const TweenHandleBase& other) {
    index_ = other.index_;
    generation_ = other.generation_;
  }

  // Settings, shared by the typed setters below.
  void DoSetEase(Ease ease, float overshootOrAmplitude, float period) const;
  void DoSetEaseFunction(std::function<float(float)> curve) const;
  void DoSetLoops(int loops, LoopType type) const;
  void DoSetDelay(float seconds) const;
  void DoSetRelative(bool relative) const;
  void DoSetUpdate(UpdateType type, bool independent) const;
  void DoSetAutoKill(bool autoKill) const;
  void DoSetTarget(const Object* target) const;
  void DoSetLookAt(float lookAhead, const Vector3& forwardAxis, const Vector3& up) const;
  void DoSetClosed(bool closed) const;
  enum class CallbackSlot { Start, Update, StepComplete, Complete, Kill };
  void DoSetCallback(CallbackSlot slot, std::function<void()> callback) const;

  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0 never names a tween
};

/// The chainable setters, typed so a chain keeps its handle type.
template <class Self>
class TweenSetters : public TweenHandleBase {
 public:
  TweenSetters() = default;
  explicit TweenSetters(const tween_detail::TweenCore* core) : TweenHandleBase(core) {}

  /// `overshootOrAmplitude`: the Back overshoot or Elastic amplitude; `period`: the Elastic period.
  Self SetEase(Ease ease, float overshootOrAmplitude = 0.0f, float period = 0.0f) const {
    DoSetEase(ease, overshootOrAmplitude, period);
    return self();
  }
  /// A curve of one's own: t in [0, 1] -> progress (0 at the start, 1 at the end).
  Self SetEase(std::function<float(float)> curve) const {
    DoSetEaseFunction(std::move(curve));
    return self();
  }
  /// `loops` runs; -1 loops forever.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
    DoSetLoops(loops, type);
    return self();
  }
  /// Seconds to wait before the first run.
  Self SetDelay(float seconds) const {
    DoSetDelay(seconds);
    return self();
  }
  /// The end value is an offset from the start value.
  Self SetRelative(bool relative = true) const {
    DoSetRelative(relative);
    return self();
  }
  /// Which slot advances the tween; `independent` ignores the time scale.
  Self SetUpdate(UpdateType type, bool independent = false) const {
    DoSetUpdate(type, independent);
    return self();
  }
  Self SetUpdate(bool independent) const {
    DoSetUpdate(UpdateType::Normal, independent);
    return self();
  }
  /// With auto-kill off a completed tween stays (for Restart or Rewind) until killed.
  Self SetAutoKill(bool autoKill = true) const {
    DoSetAutoKill(autoKill);
    return self();
  }
  /// What Tween::KillTweens finds the tween by; also the object whose
  /// destruction ends it quietly.
  Self SetTarget(const Object& target) const {
    DoSetTarget(&target);
    return self();
  }
  /// Path tweens: turn to look `lookAhead` (a fraction of the path) ahead,
  /// with `forwardAxis` (in the object's own frame) as the axis that points there.
  Self SetLookAt(float lookAhead, const Vector3& forwardAxis = Math::Forward, const Vector3& up = Math::Up) const {
    DoSetLookAt(lookAhead, forwardAxis, up);
    return self();
  }
  /// Path tweens: come back to the start point at the end.
  Self SetClosed(bool closed = true) const {
    DoSetClosed(closed);
    return self();
  }
  /// The first time the tween plays, after its delay.
  Self OnStart(std::function<void()> callback) const {
    DoSetCallback(CallbackSlot::Start, std::move(callback));
    return self();
  }
  /// Every time the tween advances.
  Self OnUpdate(std::function<void()> callback) const {
    DoSetCallback(CallbackSlot::Update, std::move(callback));
    return self();
  }
  /// At the end of every run (loop).
  Self OnStepComplete(std::function<void()> callback) const {
    DoSetCallback(CallbackSlot::StepComplete, std::move(callback));
    return self();
  }
  /// When the last run ends (never for endless loops, unless completed by hand).
  Self OnComplete(std::function<void()> callback) const {
    DoSetCallback(CallbackSlot::Complete, std::move(callback));
    return self();
  }
  /// When the tween is killed, by hand or after completing. Not when its
  /// target was destroyed: that end is quiet.
  Self OnKill(std::function<void()> callback) const {
    DoSetCallback(CallbackSlot::Kill, std::move(callback));
    return self();
  }

 private:
  Self self() const { return static_cast<const Self&>(*this); }
};

/// A handle to one tween (a tweener or a sequence).
class TweenHandle : public TweenSetters<TweenHandle> {
 public:
  TweenHandle() = default;
  /// Any handle, a Sequence too, seen as a plain tween handle.
  TweenHandle(const TweenHandleBase& other) { CopyFrom(other); }
  explicit TweenHandle(const tween_detail::TweenCore* core) : TweenSetters<TweenHandle>(core) {}
};

/// Tweens and callbacks placed on one timeline. Build it in the frame it is
/// made: a sequence that has started playing takes nothing more. The tweens
/// it holds are controlled by it (their own update settings are ignored).
class Sequence : public TweenSetters<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(const tween_detail::TweenCore* core) : TweenSetters<Sequence>(core) {}

  /// At the end of the timeline.
  Sequence Append(const TweenHandleBase& tween) const;
  /// At the start of the tween last appended or inserted.
  Sequence Join(const TweenHandleBase& tween) const;
  /// At `atPosition` seconds.
  Sequence Insert(float atPosition, const TweenHandleBase& tween) const;
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> callback) const;
  Sequence InsertCallback(float atPosition, std::function<void()> callback) const;
};

/// Options of a shake.
struct ShakeOptions {
  int vibrato = 10;          // swings per second
  float randomness = 90.0f;  // degrees a swing may turn away from the last one (0..180)
  bool snapping = false;     // round the values to whole units
  bool fadeOut = true;       // swings shrink to nothing at the end
};

/// The tweening library. Tweens are made here and advanced by the TweenSystem
/// in their update slot; every tween starts playing at once.
///   Tween::Move(transform, target, 0.5f).SetEase(Ease::OutBack).OnComplete([] {...});
class Tween {
 public:
  // Transforms. The transform is the tween's target.
  static TweenHandle Move(Transform& transform, const Vector3& to, float duration);
  static TweenHandle LocalMove(Transform& transform, const Vector3& to, float duration);
  /// To world Euler angles (degrees).
  static TweenHandle Rotate(Transform& transform, const Vector3& toEuler, float duration,
                            RotateMode mode = RotateMode::Fast);
  static TweenHandle Rotate(Transform& transform, const Quaternion& to, float duration);
  static TweenHandle LocalRotate(Transform& transform, const Vector3& toEuler, float duration,
                                 RotateMode mode = RotateMode::Fast);
  static TweenHandle LocalRotate(Transform& transform, const Quaternion& to, float duration);
  static TweenHandle Scale(Transform& transform, const Vector3& to, float duration);
  static TweenHandle Scale(Transform& transform, float to, float duration);
  /// Shakes the local position around where it starts and comes back to it.
  static TweenHandle ShakePosition(Transform& transform, float duration, const Vector3& strength,
                                   const ShakeOptions& options = {});
  static TweenHandle ShakePosition(Transform& transform, float duration, float strength = 1.0f,
                                   const ShakeOptions& options = {});
  /// Strength in degrees per axis.
  static TweenHandle ShakeRotation(Transform& transform, float duration, const Vector3& strength,
                                   const ShakeOptions& options = {});
  static TweenHandle ShakeRotation(Transform& transform, float duration, float strength = 90.0f,
                                   const ShakeOptions& options = {});
  static TweenHandle ShakeScale(Transform& transform, float duration, const Vector3& strength,
                                const ShakeOptions& options = {});
  static TweenHandle ShakeScale(Transform& transform, float duration, float strength = 1.0f,
                                const ShakeOptions& options = {});
  /// Travels from the present world position through the waypoints at an even
  /// speed. `resolution`: samples per curved segment for the speed table.
  static TweenHandle Path(Transform& transform, std::vector<Vector3> waypoints, float duration,
                          PathType type = PathType::Linear, int resolution = 10);
  static TweenHandle LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                               PathType type = PathType::Linear, int resolution = 10);

  // Plain values through a getter and a setter (no target unless SetTarget).
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to,
                        float duration);
  static TweenHandle To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                        float duration);
  static TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                        float duration);
  static TweenHandle To(std::function<Vector4()> getter, std::function<void(Vector4)> setter, Vector4 to,
                        float duration);
  static TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                        float duration);
  /// The alpha of a colour only.
  static TweenHandle ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float to,
                             float duration);

  /// The colour of any component that has one, as `color()`/`SetColor(c)` or
  /// a public `color` field. The component is the target.
  template <class C>
  static TweenHandle ColorTo(C& component, const Color& to, float duration);
  template <class C>
  static TweenHandle Fade(C& component, float toAlpha, float duration);

  // UI. Graphics (Image, Text) take ColorTo and Fade above; scales are their transforms'.
  /// The anchored position of a UI rectangle.
  static TweenHandle AnchorMove(RectTransform& rect, const Vector2& to, float duration);
  static TweenHandle SizeDelta(RectTransform& rect, const Vector2& to, float duration);
  /// A canvas group's alpha (every graphic under it).
  static TweenHandle Fade(CanvasGroup& group, float toAlpha, float duration);
  static TweenHandle FillAmount(Image& image, float to, float duration);

  /// An empty timeline to Append to.
  static ::engine::Sequence Sequence();
  /// Calls `callback` after `delay` seconds (unscaled unless told otherwise).
  static TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);

  /// Kills every top-level tween whose target is `target`; returns how many.
  static int KillTweens(const Object& target, bool complete = false);
  /// For an object: also the tweens of its transform and its components.
  static int KillTweens(const GameObject& target, bool complete = false);
  static int CompleteTweens(const Object& target);
  static int PauseTweens(const Object& target);
  static int PlayTweens(const Object& target);
  static bool IsTweening(const Object& target);
  /// Kills every tween; `quiet` runs no callback at all (engine shutdown).
  static void KillAll(bool complete = false, bool quiet = false);
  /// Tweens alive, nested ones included.
  static int ActiveCount();

  /// Advances the tweens of one slot. `unscaledDeltaTime` serves the
  /// time-scale-independent ones. The TweenSystem calls this.
  static void Update(UpdateType slot, float deltaTime, float unscaledDeltaTime);
  /// Advances the tweens set to UpdateType::Manual.
  static void ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    Update(UpdateType::Manual, deltaTime, unscaledDeltaTime);
  }

  /// The curve of tweens that set none (Sequences default to Linear).
  static Ease defaultEase();
  static void SetDefaultEase(Ease ease);

 private:
  static TweenHandle Make(std::unique_ptr<tween_detail::TweenPlugin> plugin, float duration, const Object* target);
};

namespace tween_detail {
template <class C>
concept HasColorAccessors = requires(C& c, Color color) {
  { c.color() } -> std::convertible_to<Color>;
  c.SetColor(color);
};
template <class C>
concept HasColorField = requires(C& c) {
  { c.color } -> std::convertible_to<Color>;
};
template <class C>
std::pair<std::function<Color()>, std::function<void(Color)>> ColorAccess(C& component) {
  static_assert(std::is_base_of_v<Object, C>, "colour tweens need a component (its handle tells when it is gone)");
  Ref<C> ref(&component);
  if constexpr (HasColorAccessors<C>) {
    return {[ref] { return Color(ref->color()); }, [ref](Color c) { ref->SetColor(c); }};
  } else {
    static_assert(HasColorField<C>, "the component needs color()/SetColor(Color) or a public Color field `color`");
    return {[ref] { return Color(ref->color); }, [ref](Color c) { ref->color = c; }};
  }
}
}  // namespace tween_detail

template <class C>
TweenHandle Tween::ColorTo(C& component, const Color& to, float duration) {
  auto [get, set] = tween_detail::ColorAccess(component);
  return To(std::move(get), std::move(set), to, duration).SetTarget(component);
}

template <class C>
TweenHandle Tween::Fade(C& component, float toAlpha, float duration) {
  auto [get, set] = tween_detail::ColorAccess(component);
  return ToAlpha(std::move(get), std::move(set), toAlpha, duration).SetTarget(component);
}

}  // namespace engine
