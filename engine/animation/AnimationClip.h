#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/HumanBodyBones.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

/// One key of a bone's rotation: a local rotation relative to the bone's
/// rest pose, written as Euler degrees {x, y, z} or a quaternion {x, y, z, w}.
struct RotationKey {
  float time = 0;
  Quaternion rotation{1, 0, 0, 0};
  REFLECT(time, rotation)
};
/// One key of a bone's position: an offset from its rest local position.
struct PositionKey {
  float time = 0;
  Vector3 position{0.0f};
  REFLECT(time, position)
};
struct BoneCurveData {
  std::vector<RotationKey> rotation;
  std::vector<PositionKey> position;
  REFLECT(rotation, position)
};
/// A clip as stored: assets/Animations/<Name>.json.
///   {"loop": true, "length": 1.0,
///    "bones": {"LeftUpperArm": {"rotation": [{"time": 0, "rotation": {"x": 0, "y": 0, "z": 80}}]}}}
/// `length` < 0 (or absent) means the time of the last key.
struct AnimationClipData {
  std::string name;  // empty: the file's name
  float length = -1;
  bool loop = false;
  std::map<std::string, BoneCurveData> bones;
  REFLECT(name, length, loop, bones)
};

/// Keyframed poses of humanoid bones: rotations (slerped) and position
/// offsets (lerped) relative to each bone's rest pose, times in seconds.
class AnimationClip {
 public:
  AnimationClip() = default;
  /// Builds a clip from its stored form; what is wrong is logged (naming
  /// `source`) and left out, so a clip always comes out.
  static std::shared_ptr<AnimationClip> FromData(const AnimationClipData& data, const std::string& source);

  /// The clip at a resource path ("Animations/Idle"), read once and shared;
  /// null (and a log line) when it is missing or unreadable.
  static std::shared_ptr<const AnimationClip> Load(const std::string& path);
  /// Every clip under a folder, in path order.
  static std::vector<std::shared_ptr<const AnimationClip>> LoadAll(const std::string& folder = "Animations");
  static void ClearCache();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Seconds; never 0 (a clip whose keys all sit at 0 is a pose held for a second).
  float length() const { return length_; }
  bool isLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  bool HasRotation(HumanBodyBones bone) const { return !curves_[Index(bone)].rotation.empty(); }
  bool HasPosition(HumanBodyBones bone) const { return !curves_[Index(bone)].position.empty(); }
  /// The bone's rotation relative to its rest pose at `time` (wrapped for a
  /// looping clip, clamped otherwise); identity without a curve.
  Quaternion SampleRotation(HumanBodyBones bone, float time) const;
  /// The offset from the rest position; zero without a curve.
  Vector3 SamplePosition(HumanBodyBones bone, float time) const;

  /// For building clips in code: keys may come in any order.
  void AddRotationKey(HumanBodyBones bone, float time, const Quaternion& rotation);
  void AddPositionKey(HumanBodyBones bone, float time, const Vector3& offset);
  void SetLength(float seconds);

 private:
  struct Curve {
    std::vector<RotationKey> rotation;
    std::vector<PositionKey> position;
  };
  static std::size_t Index(HumanBodyBones bone) { return static_cast<std::size_t>(bone); }
  float LocalTime(float time) const;
  void Finish(float authoredLength);

  std::string name_;
  float length_ = 1.0f;
  bool loop_ = false;
  bool lengthSet_ = false;
  std::array<Curve, kHumanBoneCount> curves_{};
};

}  // namespace engine
