#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Transform;

/// The bones of a humanoid skeleton. The numbers are stable (clips and maps
/// name bones by their names, but code may store the numbers).
enum class HumanBodyBones : int {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  UpperChest = 21,
  LastBone = 22,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

/// "Hips", "LeftUpperArm"...; "" for LastBone or an out-of-range value.
const char* HumanBoneName(HumanBodyBones bone);
/// The bone with that name (letter case ignored); nothing for others.
std::optional<HumanBodyBones> ParseHumanBone(std::string_view name);

/// Whether a transform's name is one of the usual names of `bone` in rigs:
/// "LeftUpperArm", "upperarm_l", "UpperArm.L", "mixamorig:LeftArm",
/// "Bip01 L UpperArm"... Case, separators and a "prefix:" are ignored.
bool IsHumanBoneName(HumanBodyBones bone, std::string_view transformName);

/// The first transform under `root` (depth first, root included, inactive
/// objects too) whose name names `bone`; null when none does.
Transform* FindHumanBone(Transform& root, HumanBodyBones bone);

}  // namespace engine
