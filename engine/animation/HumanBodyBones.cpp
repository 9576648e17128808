/*
 * Maps humanoid bones to names and finds them in a transform hierarchy. There are two kinds of
 * matching: ParseHumanBone accepts only the canonical names in kNames, ignoring case, while
 * IsHumanBoneName and FindHumanBone accept common rig spellings. For the latter, Normalise reduces
 * a transform's name to bare lower-case letters and digits, WordsOf supplies the bone's side and
 * candidate words, and Matches compares the two. FindIn applies that test down the tree.
 */
#include "engine/animation/HumanBodyBones.h"

#include <array>
#include <cctype>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Indexed by the enum's value, so the order must stay that of HumanBodyBones; swapping two entries
// would silently exchange those bones in both lookup directions.
constexpr std::array<const char*, kHumanBoneCount> kNames = {
    "Hips",          "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",     "Spine",         "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm",  "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",     "LeftToes",      "RightToes",     "UpperChest",
};

enum class Side { None, Left, Right };

struct BoneWords {
  Side side;
  std::vector<std::string> words;  // normalised, without the side
};

// The names rigs commonly give each bone, the side taken off.
BoneWords WordsOf(HumanBodyBones bone) {
  using B = HumanBodyBones;
  // Words must already be in normalised form, or they can never match. Note the asymmetry: a plain
  // "arm" means the upper arm, but a plain "leg" means the lower leg, as in rigs that pair "Arm"
  // with "ForeArm" and "UpLeg" with "Leg".
  switch (bone) {
    case B::Hips: return {Side::None, {"hips", "hip", "pelvis"}};
    case B::Spine: return {Side::None, {"spine"}};
    case B::Chest: return {Side::None, {"chest", "spine1"}};
    case B::UpperChest: return {Side::None, {"upperchest", "spine2"}};
    case B::Neck: return {Side::None, {"neck"}};
    case B::Head: return {Side::None, {"head"}};
    case B::LeftShoulder: return {Side::Left, {"shoulder", "clavicle"}};
    case B::RightShoulder: return {Side::Right, {"shoulder", "clavicle"}};
    case B::LeftUpperArm: return {Side::Left, {"upperarm", "uparm", "arm"}};
    case B::RightUpperArm: return {Side::Right, {"upperarm", "uparm", "arm"}};
    case B::LeftLowerArm: return {Side::Left, {"lowerarm", "forearm", "lowarm"}};
    case B::RightLowerArm: return {Side::Right, {"lowerarm", "forearm", "lowarm"}};
    case B::LeftHand: return {Side::Left, {"hand", "wrist"}};
    case B::RightHand: return {Side::Right, {"hand", "wrist"}};
    case B::LeftUpperLeg: return {Side::Left, {"upperleg", "upleg", "thigh"}};
    case B::RightUpperLeg: return {Side::Right, {"upperleg", "upleg", "thigh"}};
    case B::LeftLowerLeg: return {Side::Left, {"lowerleg", "leg", "calf", "shin"}};
    case B::RightLowerLeg: return {Side::Right, {"lowerleg", "leg", "calf", "shin"}};
    case B::LeftFoot: return {Side::Left, {"foot", "ankle"}};
    case B::RightFoot: return {Side::Right, {"foot", "ankle"}};
    case B::LeftToes: return {Side::Left, {"toes", "toe", "toebase"}};
    case B::RightToes: return {Side::Right, {"toes", "toe", "toebase"}};
    // Leaves the switch for the empty word list below, which matches no name.
    case B::LastBone: break;
  }
  return {Side::None, {}};
}

// Lower case, letters and digits only, without a "namespace:" or a "Bip01" prefix.
std::string Normalise(std::string_view name) {
  // Cuts at the last colon, so "mixamorig:LeftArm" goes on as "LeftArm".
  if (auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  std::string out;
  for (char c : name) {
    // The casts are required: the ctype functions are undefined for negative char values, which
    // non-ASCII names can produce.
    if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const char* prefix : {"bip001", "bip01"}) {
    std::string_view p(prefix);
    // "Bip01 L UpperArm" is "bip01lupperarm" here and becomes "lupperarm". The size test keeps a
    // name that consists of the prefix alone from turning into an empty string.
    if (out.size() > p.size() && out.compare(0, p.size(), p) == 0) {
      out.erase(0, p.size());
      break;
    }
  }
  return out;
}

bool Matches(const BoneWords& bone, const std::string& name) {
  // Whole names are compared, not parts, so "leftforearm" is not taken for the upper arm's "arm",
  // nor "spine1" for the spine. The side may stand at either end: "upperarm_l" arrives as
  // "upperarml" and matches "upperarm" plus "l".
  for (const std::string& w : bone.words) {
    switch (bone.side) {
      case Side::None:
        if (name == w) return true;
        break;
      case Side::Left:
        if (name == "left" + w || name == w + "left" || name == "l" + w || name == w + "l") return true;
        break;
      case Side::Right:
        if (name == "right" + w || name == w + "right" || name == "r" + w || name == w + "r") return true;
        break;
    }
  }
  return false;
}

Transform* FindIn(Transform& node, const BoneWords& bone) {
  // The node is tested before its children, so the match nearest the root on a branch wins, and an
  // earlier sibling's whole subtree is searched before the next sibling.
  if (Matches(bone, Normalise(node.gameObject().name()))) return &node;
  for (Transform* child : node.children()) {
    if (Transform* hit = FindIn(*child, bone)) return hit;
  }
  return nullptr;
}

}  // namespace

const char* HumanBoneName(HumanBodyBones bone) {
  int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? kNames[i] : "";
}

std::optional<HumanBodyBones> ParseHumanBone(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i) {
    std::string_view candidate(kNames[i]);
    // Equal lengths are a precondition of the loop below, which indexes both strings with the same
    // k.
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) {
      same = std::tolower(static_cast<unsigned char>(name[k])) == std::tolower(static_cast<unsigned char>(candidate[k]));
    }
    if (same) return static_cast<HumanBodyBones>(i);
  }
  return std::nullopt;
}

bool IsHumanBoneName(HumanBodyBones bone, std::string_view transformName) {
  return Matches(WordsOf(bone), Normalise(transformName));
}

// The word list is built once and shared by the whole walk; only the transform names are
// normalised per node.
Transform* FindHumanBone(Transform& root, HumanBodyBones bone) { return FindIn(root, WordsOf(bone)); }

}  // namespace engine
