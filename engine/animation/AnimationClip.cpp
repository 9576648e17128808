/*
 * Loads keyframed clips from JSON, shares them through a cache and samples a bone's pose at a
 * given time. Load checks the cache, reads the file into AnimationClipData and hands it to
 * FromData, which drops bad keys and sorts the rest. Sampling first maps the time into the clip
 * with LocalTime, then SampleKeys blends the two keys around it. That relies on sorted curves and
 * a length above zero, so code that adds keys must call SortKeys and then Finish.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"

namespace engine {
namespace {

template <class Key>
void SortKeys(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The keys around `time`: the index of the last key at or before it.
template <class Key>
std::size_t KeyBefore(const std::vector<Key>& keys, float time) {
  // upper_bound finds the first key after the time, and the one before it is the answer. With keys
  // at 0, 0.5 and 1, time 0.7 stops at index 2 and gives 1.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  return it == keys.begin() ? 0 : static_cast<std::size_t>(it - keys.begin()) - 1;
}

// q and -q are the same rotation, but a negative dot product would send the slerp the long way
// round, so the target is negated.
Quaternion Shortest(const Quaternion& from, const Quaternion& to) { return glm::dot(from, to) < 0.0f ? -to : to; }

std::string BaseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Cache {
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
};
// Fetched from the current Services on each call, not kept in a static here.
Cache& TheCache() { return Services::Current().Get<Cache>(); }

}  // namespace

float AnimationClip::LocalTime(float time) const {
  // NaN or infinity would turn fmod's result into NaN and spoil the key search.
  if (!std::isfinite(time)) return 0.0f;
  if (loop_) {
    // fmod keeps the sign of the time: with length 2, time -0.5 gives -0.5, which is then moved up
    // to 1.5.
    float t = std::fmod(time, length_);
    return t < 0.0f ? t + length_ : t;
  }
  return std::clamp(time, 0.0f, length_);
}

namespace {

// Interpolates the keys around local time `t`; a looping clip runs on from
// its last key to its first one, one length later.
template <class Key, class Value, class Blend>
Value SampleKeys(const std::vector<Key>& keys, float t, float length, bool loop, Value Key::*value, Blend blend) {
  // Callers have ruled out an empty curve; a single key holds for the whole clip.
  if (keys.size() == 1) return keys.front().*value;
  const Key *a, *b;
  float ta, tb;
  if (t <= keys.front().time) {
    if (!loop) return keys.front().*value;
    a = &keys.back();
    b = &keys.front();
    // The last key is moved one length back. With length 2 and keys at 0.5 and 1.5, t = 0.25 lies
    // between -0.5 and 0.5, so u is 0.75.
    ta = a->time - length;
    tb = b->time;
  } else if (t >= keys.back().time) {
    if (!loop) return keys.back().*value;
    a = &keys.back();
    b = &keys.front();
    ta = a->time;
    tb = b->time + length;
  } else {
    // t is strictly between the first and last key here, so key i + 1 exists.
    std::size_t i = KeyBefore(keys, t);
    a = &keys[i];
    b = &keys[i + 1];
    ta = a->time;
    tb = b->time;
  }
  // The keys can meet in time, as when a loop has keys at 0 and at its full length. Taking the
  // later key then avoids a division by zero.
  const float u = tb > ta ? (t - ta) / (tb - ta) : 1.0f;
  return blend(a->*value, b->*value, u);
}

}  // namespace

Quaternion AnimationClip::SampleRotation(HumanBodyBones bone, float time) const {
  const auto& keys = curves_[Index(bone)].rotation;
  if (keys.empty()) return Quaternion(1, 0, 0, 0);
  return SampleKeys(keys, LocalTime(time), length_, loop_, &RotationKey::rotation,
                    [](const Quaternion& a, const Quaternion& b, float u) { return Math::Slerp(a, Shortest(a, b), u); });
}

Vector3 AnimationClip::SamplePosition(HumanBodyBones bone, float time) const {
  const auto& keys = curves_[Index(bone)].position;
  if (keys.empty()) return Vector3(0.0f);
  return SampleKeys(keys, LocalTime(time), length_, loop_, &PositionKey::position,
                    [](const Vector3& a, const Vector3& b, float u) { return Math::Lerp(a, b, u); });
}

void AnimationClip::AddRotationKey(HumanBodyBones bone, float time, const Quaternion& rotation) {
  if (bone == HumanBodyBones::LastBone) return;
  auto& keys = curves_[Index(bone)].rotation;
  // Negative times are raised to 0, and so is NaN, because std::max returns its first argument
  // when the comparison fails. The rotation is normalized since slerp expects unit quaternions.
  keys.push_back({std::max(0.0f, time), glm::normalize(rotation)});
  SortKeys(keys);
  // A length set by hand survives new keys; otherwise -1 makes Finish follow the last key again.
  Finish(lengthSet_ ? length_ : -1.0f);
}

void AnimationClip::AddPositionKey(HumanBodyBones bone, float time, const Vector3& offset) {
  if (bone == HumanBodyBones::LastBone) return;
  auto& keys = curves_[Index(bone)].position;
  keys.push_back({std::max(0.0f, time), offset});
  SortKeys(keys);
  Finish(lengthSet_ ? length_ : -1.0f);
}

// Zero or a negative value goes back to the length taken from the keys.
void AnimationClip::SetLength(float seconds) {
  lengthSet_ = seconds > 0.0f;
  Finish(seconds);
}

// Looks only at the back of each curve, so the curves must be sorted first. The fallback of 1
// keeps the divisor in LocalTime from being 0.
void AnimationClip::Finish(float authoredLength) {
  float last = 0.0f;
  for (const Curve& c : curves_) {
    if (!c.rotation.empty()) last = std::max(last, c.rotation.back().time);
    if (!c.position.empty()) last = std::max(last, c.position.back().time);
  }
  length_ = authoredLength > 0.0f ? authoredLength : (last > 0.0f ? last : 1.0f);
}

std::shared_ptr<AnimationClip> AnimationClip::FromData(const AnimationClipData& data, const std::string& source) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name_ = data.name.empty() ? BaseName(source) : data.name;
  clip->loop_ = data.loop;
  for (const auto& [boneName, curve] : data.bones) {
    auto bone = ParseHumanBone(boneName);
    if (!bone) {
      Log::Error("animation clip " + source + ": \"" + boneName + "\" is not a humanoid bone; its keys are left out");
      continue;
    }
    Curve& target = clip->curves_[Index(*bone)];
    for (const RotationKey& k : curve.rotation) {
      // Bad times are dropped here, whereas AddRotationKey moves them to 0.
      if (!std::isfinite(k.time) || k.time < 0.0f) {
        Log::Error("animation clip " + source + ": a key of " + boneName + " has a negative or invalid time");
        continue;
      }
      target.rotation.push_back({k.time, glm::normalize(k.rotation)});
    }
    for (const PositionKey& k : curve.position) {
      if (!std::isfinite(k.time) || k.time < 0.0f) {
        Log::Error("animation clip " + source + ": a key of " + boneName + " has a negative or invalid time");
        continue;
      }
      target.position.push_back(k);
    }
    SortKeys(target.rotation);
    SortKeys(target.position);
  }
  clip->lengthSet_ = data.length > 0.0f;
  clip->Finish(data.length);
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) {
  auto file = Resources::Locate(path, {".json"});
  // The located file is the key, so different paths that lead to one file share a clip.
  const std::string key = file ? file->string() : path;
  Cache& cache = TheCache();
  if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;
  auto json = Resources::LoadJson(path);
  if (!json) {
    Log::Error("animation clip " + path + " could not be loaded");
    return nullptr;
  }
  if (!json->is_object()) {
    Log::Error("animation clip " + path + ": expected a JSON object");
    return nullptr;
  }
  // Stored records ignore members they do not know; a clip is authored by
  // hand, so a misspelt member is worth a line.
  static const char* const kMembers[] = {"name", "length", "loop", "bones"};
  for (auto& item : json->items()) {
    const std::string& member = item.key();
    if (std::find_if(std::begin(kMembers), std::end(kMembers), [&](const char* m) { return member == m; }) ==
        std::end(kMembers)) {
      Log::Warning("animation clip " + path + ": unknown member \"" + member + "\"");
    }
  }
  AnimationClipData data;
  ReadContext ctx(path + ".json");
  ReadValue(*json, data, ctx);
  // Read errors do not stop the load; the clip is built from whatever data holds.
  for (const auto& error : ctx.errors()) Log::Error("animation clip " + error);
  std::shared_ptr<const AnimationClip> clip = FromData(data, path);
  // Failed loads return before this, so they are tried again on the next call.
  cache.clips[key] = clip;
  return clip;
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationClip::LoadAll(const std::string& folder) {
  std::vector<std::shared_ptr<const AnimationClip>> out;
  for (const std::string& path : Resources::ListAll(folder, {".json"})) {
    // Clips that fail to load are skipped, so the result can be shorter than the file list.
    if (auto clip = Load(path)) out.push_back(std::move(clip));
  }
  return out;
}

// Clips still held elsewhere stay alive through their shared pointers; a later Load reads the file
// again.
void AnimationClip::ClearCache() { TheCache().clips.clear(); }

}  // namespace engine
