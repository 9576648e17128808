/*
 * Turns calls on tween handles into changes of the cores that TweenManager holds, and builds new
 * tweens and sequences. A factory wraps the animated value in a plugin and hands it to Make, which
 * asks the manager for a core and returns a handle holding the core's index and generation. Later
 * calls resolve that pair again, then set fields directly or let the manager complete, rewind or
 * kill. Sequences record tweens and callbacks as timed items and close to additions once started,
 * so loops and delays belong on a tween before it joins. Advancing the tweens is left to the
 * manager, through Tween::Update.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenPlugins.h"

namespace engine {

using tween_detail::TweenCore;
using tween_detail::TweenManager;

namespace {

TweenManager& Manager() { return TweenManager::Get(); }

// Commands on a tween inside a sequence would fight the sequence's timeline.
bool ControlledBySequence(const TweenCore& core, const char* what) {
  // True means the command must be refused, so callers return at once. The warning is given only
  // in that case; a top-level tween passes silently.
  if (!core.parent) return false;
  Log::Warning(std::string("Tween ") + what + ": this tween is inside a sequence, which controls it");
  return true;
}

// NaN and both infinities become 0, as does anything negative: -2 gives 0, 0.5 stays 0.5.
// Durations, delays and timeline positions go through here, so one bad input cannot spoil the sums
// made from them.
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

}  // namespace

// ---- Handles ----

TweenHandleBase::TweenHandleBase(const TweenCore* core) {
  // A null core leaves the pair at 0/0, and generation 0 names no tween, so the handle simply
  // reads as gone.
  if (core) {
    index_ = core->index;
    generation_ = core->generation;
  }
}

// Looked up afresh on each call, because a handle keeps no pointer. Callers must test the result
// for null and should not store it beyond the call.
TweenCore* TweenHandleBase::core() const { return Manager().Resolve(index_, generation_); }

bool TweenHandleBase::IsActive() const { return core() != nullptr; }
// Looks only at the flags, so a tween still waiting out its delay counts as playing.
bool TweenHandleBase::IsPlaying() const {
  TweenCore* c = core();
  return c && c->playing && !c->complete;
}
bool TweenHandleBase::IsComplete() const {
  TweenCore* c = core();
  return c && c->complete;
}
bool TweenHandleBase::IsNested() const {
  TweenCore* c = core();
  return c && c->parent;
}
float TweenHandleBase::Duration() const {
  TweenCore* c = core();
  return c ? c->duration : 0.0f;
}
float TweenHandleBase::Elapsed() const {
  TweenCore* c = core();
  return c ? static_cast<float>(c->elapsed) : 0.0f;
}
int TweenHandleBase::CompletedLoops() const {
  TweenCore* c = core();
  return c ? c->completedLoops : 0;
}

// Completing can itself end the tween, through auto-kill or a callback, hence the second look at
// `killed` before Kill. That look reads the core after Complete has run, so the Busy guard has to
// span both steps.
void TweenHandleBase::Kill(bool complete) const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Kill")) return;
  TweenManager::Busy busy;
  if (complete) Manager().Complete(*c);
  if (!c->killed) Manager().Kill(*c, false);
}

void TweenHandleBase::Complete() const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Complete")) return;
  Manager().Complete(*c);
}

// Only the flag changes; the elapsed time stays, and Play carries on from there.
void TweenHandleBase::Pause() const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Pause")) return;
  c->playing = false;
}

void TweenHandleBase::Play() const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Play")) return;
  // Does not clear `complete`: a finished tween kept by auto-kill off still answers false to
  // IsPlaying until it is rewound or restarted.
  c->playing = true;
}

// Rewind leaves the tween paused, so `playing` must be set after it, not before. The check on
// `killed` keeps a tween that ended during the rewind from being marked as playing.
void TweenHandleBase::Restart(bool includeDelay) const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Restart")) return;
  TweenManager::Busy busy;
  Manager().Rewind(*c, includeDelay);
  if (!c->killed) c->playing = true;
}

void TweenHandleBase::Rewind(bool includeDelay) const {
  TweenCore* c = core();
  if (!c || ControlledBySequence(*c, "Rewind")) return;
  Manager().Rewind(*c, includeDelay);
}

void TweenHandleBase::DoSetEase(Ease ease, float overshootOrAmplitude, float period) const {
  if (TweenCore* c = core()) {
    // Unset is resolved now, not when the tween plays: a later SetDefaultEase does not alter
    // tweens that already went through here.
    c->ease = ease == Ease::Unset ? Tween::defaultEase() : ease;
    c->overshoot = overshootOrAmplitude;
    c->period = period;
    // Drops a curve set earlier through DoSetEaseFunction, so the named curve chosen last is the
    // one left.
    c->customEase = nullptr;
  }
}

void TweenHandleBase::DoSetEaseFunction(std::function<float(float)> curve) const {
  if (TweenCore* c = core()) c->customEase = std::move(curve);
}

void TweenHandleBase::DoSetLoops(int loops, LoopType type) const {
  TweenCore* c = core();
  if (!c) return;
  // A sequence needs an end, and an endless child would give it none. Any negative count therefore
  // becomes 1 here, before the general mapping below, which turns -5 into -1 for a top-level
  // tween, 0 into 1, and leaves 3 alone.
  if (c->parent && loops < 0) {
    Log::Warning("Tween SetLoops: a tween inside a sequence cannot loop forever; it runs once");
    loops = 1;
  }
  // 0 runs would be a tween that never plays; the library's convention reads it as one.
  c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  c->loopType = type;
}

void TweenHandleBase::DoSetDelay(float seconds) const {
  if (TweenCore* c = core()) c->delay = NonNegative(seconds);
}

void TweenHandleBase::DoSetRelative(bool relative) const {
  TweenCore* c = core();
  if (!c) return;
  if (c->startedUp) {
    Log::Warning("Tween SetRelative: the tween has already started; set it before it plays");
    return;
  }
  c->relative = relative;
}

void TweenHandleBase::DoSetUpdate(UpdateType type, bool independent) const {
  if (TweenCore* c = core()) {
    c->updateType = type;
    c->independent = independent;
  }
}

void TweenHandleBase::DoSetAutoKill(bool autoKill) const {
  TweenCore* c = core();
  if (!c) return;
  c->autoKill = autoKill;
  // The moment at which completion would have killed this tween has passed, so switching auto-kill
  // on has to do it now. A nested tween is left to its sequence.
  if (autoKill && c->complete && !c->parent) Manager().Kill(*c, false);
}

void TweenHandleBase::DoSetTarget(const Object* target) const {
  if (TweenCore* c = core()) {
    // Kept apart from the reference so that "never had a target" can be told from "had one that is
    // now destroyed"; ForTarget checks both.
    c->hasTarget = target != nullptr;
    c->target = Ref<Object>(const_cast<Object*>(target));
  }
}

void TweenHandleBase::DoSetLookAt(float lookAhead, const Vector3& forwardAxis, const Vector3& up) const {
  TweenCore* c = core();
  if (!c) return;
  // Sequences are made without a plugin, so the pointer is tested before asking whether it is a
  // path.
  auto* path = c->plugin ? c->plugin->AsPath() : nullptr;
  if (!path) {
    Log::Warning("Tween SetLookAt: only path tweens look ahead");
    return;
  }
  path->SetLookAt(lookAhead, forwardAxis, up);
}

void TweenHandleBase::DoSetClosed(bool closed) const {
  TweenCore* c = core();
  if (!c) return;
  auto* path = c->plugin ? c->plugin->AsPath() : nullptr;
  // Unlike the look-ahead, which may change while the tween runs, closing is refused once it has
  // started.
  if (!path || c->startedUp) {
    Log::Warning("Tween SetClosed: only a path tween that has not started can be closed");
    return;
  }
  path->SetClosed(closed);
}

// Each slot holds one callback: setting it again replaces the former one, and an empty function
// clears it.
void TweenHandleBase::DoSetCallback(CallbackSlot slot, std::function<void()> callback) const {
  TweenCore* c = core();
  if (!c) return;
  switch (slot) {
    case CallbackSlot::Start: c->onStart = std::move(callback); break;
    case CallbackSlot::Update: c->onUpdate = std::move(callback); break;
    case CallbackSlot::StepComplete: c->onStepComplete = std::move(callback); break;
    case CallbackSlot::Complete: c->onComplete = std::move(callback); break;
    case CallbackSlot::Kill: c->onKill = std::move(callback); break;
  }
}

// ---- Sequences ----

namespace {

// Null tells the caller to add nothing, silently for a sequence that is gone and with a warning
// for one that has started. The builders return their own handle either way, so a chain goes on.
TweenCore* OpenSequence(const Sequence& sequence, const char* what) {
  TweenCore* s = sequence.core();
  if (!s) return nullptr;
  if (s->startedUp) {
    Log::Warning(std::string("Sequence ") + what + ": the sequence has started playing and takes nothing more");
    return nullptr;
  }
  return s;
}

void AddTween(TweenCore& s, const TweenHandleBase& tween, float start, const char* what) {
  TweenCore* c = tween.core();
  if (!c) {
    Log::Warning(std::string("Sequence ") + what + ": the tween is gone");
    return;
  }
  bool cycle = false;
  // Climbs from the receiving sequence to its outermost parent, starting with the sequence itself.
  // If A holds B, adding A to B visits B, then A, and finds the match. The parent test below would
  // miss this, as A is top-level and has no parent.
  for (TweenCore* p = &s; p; p = p->parent) cycle = cycle || p == c;
  if (cycle || c->parent || c->startedUp) {
    Log::Warning(std::string("Sequence ") + what +
                 ": a tween can join one sequence once, before it plays, and never its own");
    return;
  }
  if (c->loops < 0) {
    Log::Warning(std::string("Sequence ") + what + ": a tween inside a sequence cannot loop forever; it runs once");
    c->loops = 1;
  }
  // A tween without length runs once here, whatever count it was given. This must precede the
  // span() call below, which measures the tween as it now stands.
  if (c->duration <= 0.0f) c->loops = 1;
  c->parent = &s;
  // The item names the tween by index and generation, as a handle does, so it can be resolved
  // later without a raw pointer. Its callback stays empty.
  s.items.push_back({start, c->index, c->generation, {}});
  s.lastInsertStart = start;
  // The timeline only ever grows. With a duration of 2, a tween of span 1 inserted at 0.5 ends at
  // 1.5 and changes nothing; inserted at 1.5 it ends at 2.5 and moves the end there.
  s.duration = std::max(s.duration, static_cast<float>(start + c->span()));
}

}  // namespace

Sequence Sequence::Append(const TweenHandleBase& tween) const {
  if (TweenCore* s = OpenSequence(*this, "Append")) AddTween(*s, tween, s->duration, "Append");
  return *this;
}

// Starts with the tween last added, not at the end of the timeline. Append A (1 s) to an empty
// sequence, then B (2 s): B starts at 1 and the duration is 3. Joining C (0.5 s) puts it at 1 too,
// and the duration stays 3. Intervals and callbacks do not move this point.
Sequence Sequence::Join(const TweenHandleBase& tween) const {
  if (TweenCore* s = OpenSequence(*this, "Join")) AddTween(*s, tween, s->lastInsertStart, "Join");
  return *this;
}

Sequence Sequence::Insert(float atPosition, const TweenHandleBase& tween) const {
  if (TweenCore* s = OpenSequence(*this, "Insert")) AddTween(*s, tween, NonNegative(atPosition), "Insert");
  return *this;
}

// Adds no item, only length: the next Append starts later, and a trailing interval delays the
// sequence's end.
Sequence Sequence::AppendInterval(float seconds) const {
  if (TweenCore* s = OpenSequence(*this, "AppendInterval")) s->duration += NonNegative(seconds);
  return *this;
}

// Generation 0 marks the item as a callback, since it names no tween. It takes no time, so a
// following Append starts at the same position.
Sequence Sequence::AppendCallback(std::function<void()> callback) const {
  if (TweenCore* s = OpenSequence(*this, "AppendCallback")) s->items.push_back({s->duration, 0, 0, std::move(callback)});
  return *this;
}

Sequence Sequence::InsertCallback(float atPosition, std::function<void()> callback) const {
  if (TweenCore* s = OpenSequence(*this, "InsertCallback")) {
    float at = NonNegative(atPosition);
    s->items.push_back({at, 0, 0, std::move(callback)});
    // A callback past the end stretches the timeline to reach it: at 3 in a 2-second sequence, the
    // duration becomes 3.
    s->duration = std::max(s->duration, at);
  }
  return *this;
}

// ---- Making tweens ----

TweenHandle Tween::Make(std::unique_ptr<tween_detail::TweenPlugin> plugin, float duration, const Object* target) {
  // Every tween other than a sequence is made here; `false` asks for a plain tween, where
  // Tween::Sequence passes `true`. The core takes ownership of the plugin, and the settings
  // chained on the returned handle are written into this same core.
  TweenCore& core = Manager().Create(false);
  core.plugin = std::move(plugin);
  core.duration = NonNegative(duration);
  if (target) {
    core.hasTarget = true;
    core.target = Ref<Object>(const_cast<Object*>(target));
  }
  return TweenHandle(&core);
}

namespace {

using tween_detail::TransformProperty;

// Builds the accessors but calls neither, so the start value is not read at this point. The
// lambdas hold their own Ref copy, not the C++ reference, which may not outlive the tween. Any
// property other than the two positions ends up as local scale.
std::unique_ptr<tween_detail::TweenPlugin> VectorOf(Transform& transform, TransformProperty property, Vector3 end) {
  Ref<Transform> ref(&transform);
  std::function<Vector3()> get;
  std::function<void(Vector3)> set;
  switch (property) {
    case TransformProperty::Position:
      get = [ref] { return ref->position(); };
      set = [ref](Vector3 v) { ref->SetPosition(v); };
      break;
    case TransformProperty::LocalPosition:
      get = [ref] { return ref->localPosition(); };
      set = [ref](Vector3 v) { ref->SetLocalPosition(v); };
      break;
    default:
      get = [ref] { return ref->localScale(); };
      set = [ref](Vector3 v) { ref->SetLocalScale(v); };
      break;
  }
  return std::make_unique<tween_detail::ValuePlugin<Vector3>>(std::move(get), std::move(set), end);
}

// The plugin gets the duration as well, put through the same clamp as in Make, so the two cannot
// disagree on a negative or NaN value.
std::unique_ptr<tween_detail::TweenPlugin> ShakeOf(Transform& transform, TransformProperty property, float duration,
                                                   const Vector3& strength, const ShakeOptions& options) {
  return std::make_unique<tween_detail::ShakePlugin>(Ref<Transform>(&transform), property, NonNegative(duration),
                                                     strength, options);
}

}  // namespace

TweenHandle Tween::Move(Transform& transform, const Vector3& to, float duration) {
  return Make(VectorOf(transform, TransformProperty::Position, to), duration, &transform);
}
TweenHandle Tween::LocalMove(Transform& transform, const Vector3& to, float duration) {
  return Make(VectorOf(transform, TransformProperty::LocalPosition, to), duration, &transform);
}
TweenHandle Tween::Scale(Transform& transform, const Vector3& to, float duration) {
  return Make(VectorOf(transform, TransformProperty::LocalScale, to), duration, &transform);
}
TweenHandle Tween::Scale(Transform& transform, float to, float duration) {
  return Scale(transform, Vector3(to), duration);
}

// The `false` selects world space; LocalRotate passes `true`. The quaternion overloads take no
// mode, since a quaternion cannot express more than a full turn.
TweenHandle Tween::Rotate(Transform& transform, const Vector3& toEuler, float duration, RotateMode mode) {
  return Make(std::make_unique<tween_detail::RotationPlugin>(Ref<Transform>(&transform), false, mode, toEuler),
              duration, &transform);
}
TweenHandle Tween::Rotate(Transform& transform, const Quaternion& to, float duration) {
  return Make(std::make_unique<tween_detail::RotationPlugin>(Ref<Transform>(&transform), false, to), duration,
              &transform);
}
TweenHandle Tween::LocalRotate(Transform& transform, const Vector3& toEuler, float duration, RotateMode mode) {
  return Make(std::make_unique<tween_detail::RotationPlugin>(Ref<Transform>(&transform), true, mode, toEuler),
              duration, &transform);
}
TweenHandle Tween::LocalRotate(Transform& transform, const Quaternion& to, float duration) {
  return Make(std::make_unique<tween_detail::RotationPlugin>(Ref<Transform>(&transform), true, to), duration,
              &transform);
}

// Works on the local position, so a moving parent still carries the object along during the shake.
TweenHandle Tween::ShakePosition(Transform& transform, float duration, const Vector3& strength,
                                 const ShakeOptions& options) {
  return Make(ShakeOf(transform, TransformProperty::LocalPosition, duration, strength, options), duration, &transform);
}
TweenHandle Tween::ShakePosition(Transform& transform, float duration, float strength, const ShakeOptions& options) {
  return ShakePosition(transform, duration, Vector3(strength), options);
}
TweenHandle Tween::ShakeRotation(Transform& transform, float duration, const Vector3& strength,
                                 const ShakeOptions& options) {
  return Make(ShakeOf(transform, TransformProperty::LocalRotation, duration, strength, options), duration, &transform);
}
TweenHandle Tween::ShakeRotation(Transform& transform, float duration, float strength, const ShakeOptions& options) {
  return ShakeRotation(transform, duration, Vector3(strength), options);
}
TweenHandle Tween::ShakeScale(Transform& transform, float duration, const Vector3& strength,
                              const ShakeOptions& options) {
  return Make(ShakeOf(transform, TransformProperty::LocalScale, duration, strength, options), duration, &transform);
}
TweenHandle Tween::ShakeScale(Transform& transform, float duration, float strength, const ShakeOptions& options) {
  return ShakeScale(transform, duration, Vector3(strength), options);
}

TweenHandle Tween::Path(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type,
                        int resolution) {
  return Make(std::make_unique<tween_detail::PathPlugin>(Ref<Transform>(&transform), false, std::move(waypoints), type,
                                                         resolution),
              duration, &transform);
}
TweenHandle Tween::LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type,
                             int resolution) {
  return Make(std::make_unique<tween_detail::PathPlugin>(Ref<Transform>(&transform), true, std::move(waypoints), type,
                                                         resolution),
              duration, &transform);
}

// No target is recorded, so KillTweens and the other by-target calls do not find this tween until
// SetTarget is called. Whatever the two functions capture by reference must outlive the tween.
TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  return Make(std::make_unique<tween_detail::ValuePlugin<float>>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}
TweenHandle Tween::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                      float duration) {
  return Make(std::make_unique<tween_detail::ValuePlugin<Vector2>>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}
TweenHandle Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                      float duration) {
  return Make(std::make_unique<tween_detail::ValuePlugin<Vector3>>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}
TweenHandle Tween::To(std::function<Vector4()> getter, std::function<void(Vector4)> setter, Vector4 to,
                      float duration) {
  return Make(std::make_unique<tween_detail::ValuePlugin<Vector4>>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}
TweenHandle Tween::To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
  return Make(std::make_unique<tween_detail::ValuePlugin<Color>>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}
TweenHandle Tween::ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float to,
                           float duration) {
  return Make(std::make_unique<tween_detail::AlphaPlugin>(std::move(getter), std::move(setter), to), duration,
              nullptr);
}

::engine::Sequence Tween::Sequence() {
  TweenCore& core = Manager().Create(true);
  return ::engine::Sequence(&core);
}

// An empty sequence whose length is the delay, with the callback as its OnComplete. A negative
// delay becomes 0 through AppendInterval. Completing the handle by hand, or killing it with
// `complete`, runs the callback early; a plain Kill drops it.
TweenHandle Tween::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  ::engine::Sequence s = Sequence();
  s.AppendInterval(delay).OnComplete(std::move(callback)).SetUpdate(UpdateType::Normal, ignoreTimeScale);
  return s;
}

// ---- By target ----

namespace {

// Applies the action to each live top-level tween of the target and counts them, paused and
// finished ones included. Actions may run user callbacks that make or kill tweens, so the Busy
// guard is held for the whole walk.
template <class F>
int ForTarget(const Object& target, F&& action) {
  TweenManager::Busy busy;
  int count = 0;
  const ObjectId id = target.GetInstanceID();
  for (TweenCore* c : Manager().TopLevel()) {
    // Tweens killed earlier in the walk can still be listed, hence the first test. The last one
    // passes over a tween whose target is already destroyed, even though its id still matches.
    if (c->killed || !c->hasTarget || c->target.Id() != id || !c->target.Get()) continue;
    action(*c);
    ++count;
  }
  return count;
}

}  // namespace

// Complete must come first: once killed, the tween could no longer reach its end value.
int Tween::KillTweens(const Object& target, bool complete) {
  return ForTarget(target, [complete](TweenCore& c) {
    if (complete) Manager().Complete(c);
    Manager().Kill(c, false);
  });
}

int Tween::KillTweens(const GameObject& target, bool complete) {
  TweenManager::Busy busy;
  // The casts pick the Object overload; without this one the call would choose this very function
  // and recurse without end. The object's own tweens and those of its components add up: 1 and 2
  // give 3.
  int count = KillTweens(static_cast<const Object&>(target), complete);
  for (auto& component : target.components()) count += KillTweens(static_cast<const Object&>(*component), complete);
  return count;
}

int Tween::CompleteTweens(const Object& target) {
  return ForTarget(target, [](TweenCore& c) { Manager().Complete(c); });
}
int Tween::PauseTweens(const Object& target) {
  return ForTarget(target, [](TweenCore& c) { c.playing = false; });
}
int Tween::PlayTweens(const Object& target) {
  return ForTarget(target, [](TweenCore& c) { c.playing = true; });
}
// The empty action leaves the tweens untouched, and only the count matters. A paused tween
// therefore still counts as tweening.
bool Tween::IsTweening(const Object& target) {
  return ForTarget(target, [](TweenCore&) {}) > 0;
}

Ease Tween::defaultEase() { return Manager().defaultEase; }
// Unset itself means "use the default", so storing it would leave DoSetEase with no real curve to
// resolve to; OutQuad takes its place.
void Tween::SetDefaultEase(Ease ease) {
  Manager().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease;
}

void Tween::KillAll(bool complete, bool quiet) {
  TweenManager::Busy busy;
  for (TweenCore* c : Manager().TopLevel()) {
    if (c->killed) continue;
    // `quiet` wins over `complete`, because completing would run callbacks. Those callbacks can
    // also kill tweens further along the list, which the check above then skips.
    if (complete && !quiet) Manager().Complete(*c);
    Manager().Kill(*c, quiet);
  }
}

int Tween::ActiveCount() { return Manager().LiveCount(); }

void Tween::Update(UpdateType slot, float deltaTime, float unscaledDeltaTime) {
  Manager().Update(slot, deltaTime, unscaledDeltaTime);
}

}  // namespace engine
