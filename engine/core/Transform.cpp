/*
 * Stores the local position, rotation and scale, and derives the world matrix and rotation from
 * the parent chain when they are read. The pose setters end in MarkDirty, which flags the whole
 * subtree; the next world read goes through UpdateWorld, which refreshes the ancestors first and
 * caches the result. World-space setters convert into the parent's space and hand over to the
 * local setters. Reparenting edits parent_ and the parents' children_ lists together, since each
 * must mirror the other.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::MarkDirty() {
  // Already-dirty subtrees were marked by an earlier write and can't have
  // been read since, but their change counters still have to move.
  dirty_ = true;
  ++changeCount_;
  for (Transform* child : children_) child->MarkDirty();
}

// The parent's accessors run UpdateWorld themselves, so the recursion climbs until it meets a
// clean ancestor. A clean flag is valid only because MarkDirty reaches all descendants of a
// changed node.
void Transform::UpdateWorld() const {
  if (!dirty_) return;
  // Applied right to left: scale, then rotate, then translate. With position (5,0,0), no rotation
  // and scale 2, the local point (1,0,0) lands at (7,0,0).
  Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(Matrix4(1.0f), localScale_);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    // Rotation is carried separately because a matrix with uneven scale doesn't give it back
    // cleanly; normalising stops rounding error from growing down a deep chain.
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

const Matrix4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

// Inverted anew on each call, so keep the result when converting many points. It needs a chain
// without zero scale, which has no inverse.
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  UpdateWorld();
  return Vector3(world_[3]);
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Transform::SetLocalPosition(const Vector3& position) {
  localPosition_ = position;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
  localRotation_ = glm::normalize(rotation);
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
  localScale_ = scale;
  MarkDirty();
}

void Transform::SetPosition(const Vector3& position) {
  SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(position, 1.0f)) : position);
}

// World rotation is parent * local, so the local one is inverse(parent) * world.
void Transform::SetRotation(const Quaternion& rotation) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

// Multiplies component by component: scale (3,1,1) under a parent of (2,1,1) gives (6,1,1).
Vector3 Transform::lossyScale() const {
  Vector3 scale = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) scale *= p->localScale_;
  return scale;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
  return Vector3(localToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return Vector3(worldToLocalMatrix() * Vector4(point, 1.0f));
}

// Uses rotation alone, so the length is kept whatever the scale.
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  return glm::inverse(rotation()) * direction;
}

// The zero w drops the translation, while rotation and scale still apply.
Vector3 Transform::TransformVector(const Vector3& vector) const {
  return Vector3(localToWorldMatrix() * Vector4(vector, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  return Vector3(worldToLocalMatrix() * Vector4(vector, 0.0f));
}

void Transform::Translate(const Vector3& offset, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  Quaternion delta = Math::Euler(eulerDegrees);
  if (space == Space::Self) {
    SetLocalRotation(localRotation_ * delta);
  } else {
    SetRotation(delta * rotation());
  }
}

// Swings the offset from the pivot, then turns the object by the same amount. A half turn about y
// at the origin takes (1,0,0) to (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Math::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // Compares squared length, so targets nearer than about 1e-6 leave the rotation alone: they give
  // no usable direction.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(Math::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent == this || (parent && parent->IsChildOf(*this))) return;  // would make a cycle
  // The world pose must be read before relinking, because these getters follow parent_.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1.0f);
    localPosition_ = parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(worldPos, 1.0f)) : worldPos;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
    // Undoes the new parent's scale, sign included: world 6 under a parent of -2 gives 6 / 2 * -1
    // = -3. The floor avoids dividing by zero, and a zero parent scale yields 0 through sign.
    localScale_ = worldScale / glm::max(glm::abs(parentScale), Vector3(1e-8f)) * glm::sign(parentScale);
  }
  // Needed even when the local pose is kept, as the new parent changes the world pose. It comes
  // before the notification so that code run from there reads fresh values.
  MarkDirty();
  gameObject().OnParentChanged();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("Transform child index out of bounds");
  return *children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject().scene().RootIndexOf(gameObject());
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // The index counts places after removal: in A, B, C, moving A to 1 gives B, A, C. Larger values
  // clamp to the end, which SetAsLastSibling relies on.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
  ++gameObject().scene().structureVersion_;
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Walks one name per turn and takes the first child that matches, without going back to try a
// later one of the same name. Empty parts and "." are skipped, so an empty path gives this
// transform; ".." above a root gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    if (part == "..") {
      next = current->parent_;
    } else {
      for (Transform* child : current->children_) {
        if (child->name() == part) {
          next = child;
          break;
        }
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

void Transform::DetachChildren() {
  // SetParent erases from children_, so the loop needs its own copy.
  auto copy = children_;
  for (Transform* child : copy) child->SetParent(nullptr, true);
}

}  // namespace engine
