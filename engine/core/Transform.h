#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

/// Position, rotation and scale of an object, and its place in the hierarchy.
/// World values are computed lazily from the parent chain and cached.
class Transform final : public Component {
 public:
  Vector3 position() const;
  void SetPosition(const Vector3& position);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& rotation);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  Vector3 eulerAngles() const { return Math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }

  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& position);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& rotation);
  Vector3 localEulerAngles() const { return Math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& scale);
  /// The world scale, ignoring any skew a rotated parent's non-uniform scale gives.
  Vector3 lossyScale() const;

  Vector3 right() const { return rotation() * Math::Right; }
  Vector3 up() const { return rotation() * Math::Up; }
  Vector3 forward() const { return rotation() * Math::Forward; }
  void SetUp(const Vector3& up) { SetRotation(Math::FromToRotation(Math::Up, up)); }
  void SetRight(const Vector3& right) { SetRotation(Math::FromToRotation(Math::Right, right)); }
  void SetForward(const Vector3& forward) { SetRotation(Math::LookRotation(forward)); }

  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
  Vector3 InverseTransformDirection(const Vector3& direction) const;
  Vector3 TransformVector(const Vector3& vector) const;
  Vector3 InverseTransformVector(const Vector3& vector) const;

  void Translate(const Vector3& offset, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Math::Up);
  void LookAt(const Transform& target, const Vector3& worldUp = Math::Up) { LookAt(target.position(), worldUp); }

  Transform* parent() const { return parent_; }
  /// With worldPositionStays the world pose is kept and the local pose recomputed.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Throws std::out_of_range for a bad index.
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// A child by name, or a path of names separated by '/'; null when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  void DetachChildren();

  /// Incremented whenever this transform's world pose may have changed (its
  /// own writes or an ancestor's); systems compare it to see what moved.
  std::uint64_t changeCount() const { return changeCount_; }

 private:
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;

  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  std::uint64_t changeCount_ = 0;
};

}  // namespace engine
