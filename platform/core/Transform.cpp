/*
 * Keeps position, rotation and scale relative to the parent, and derives world values on request.
 * Setters end in MarkDirty, which invalidates cached world matrices down the tree;
 * localToWorldMatrix rebuilds them lazily, parents first. World-space setters convert into the
 * parent's space and then use the local setters. RemoveChild and InsertChild change both sides of
 * a link, the child list and parent_, and SetParent wraps them with checks and notifications to
 * the widget.
 */
#include "platform/core/Transform.h"

#include "platform/core/Widget.h"

#include <algorithm>

// Descendants are marked as well because their world matrices include this one. On a settled
// subtree this transform's own flag and version still change, but those of its descendants do not.
void Transform::MarkDirty() {
  dirty_ = true;
  hasChanged.value_ = true;
  ++version_;
  ++sChangeCount_;
  // A settled subtree already reads as changed to anyone who looks next: its own mark is
  // enough. Otherwise walk it once, and it stays settled until someone reads below.
  if (settled_) return;
  for (Transform* c : children_) c->MarkDirty();
  settled_ = true;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Scale applies first, then rotation, then translation.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
    // With a fresh matrix here the settled state must end, or a later change further up would skip
    // this transform and leave world_ stale.
    Unsettle();
  }
  return world_;
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return Vector3(localToWorldMatrix()[3]);
}

// Composed from the local rotations instead of the matrix, so scale does not affect the result.
Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

// Multiplies scales axis by axis without regard to rotation, so unequal scales combined with
// rotated children give an approximation.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::SetPosition(const Vector3& p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(p, 1.0f)));
}

void Transform::SetRotation(const Quaternion& q) {
  if (!parent_) {
    SetLocalRotation(q);
    return;
  }
  // World rotation is parent times local, so the inverse of the parent's goes on the left.
  SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1.0f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0.0f)); }

void Transform::Translate(const Vector3& delta, bool relativeToSelf) {
  SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool relativeToSelf) {
  Quaternion r = Math::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes; multiplying the world rotation on
  // the left turns about the world axes.
  if (relativeToSelf)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  Vector3 up = worldUp;
  // Within about 0.8 degrees of parallel, the cross product below would be close to zero, so
  // another up vector is used.
  if (std::fabs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
  // Columns: right, up, forward with forward = dir (left-handed: right = up x forward).
  Vector3 right = glm::normalize(glm::cross(up, dir));
  Vector3 newUp = glm::cross(dir, right);
  glm::mat3 m(right, newUp, dir);
  SetRotation(glm::quat_cast(m));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return widget_->RootIndex();
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

// The index counts after removal: moving A to 1 in A, B, C gives B, A, C. World values do not
// change, so nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    widget_->SetRootIndex(index);
    return;
  }
  Transform* p = parent_;
  p->RemoveChild(this);
  p->InsertChild(this, index);
  parent_ = p;
}

// For a child, InsertChild clamps the large index to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
}

void Transform::InsertChild(Transform* child, int index) {
  index = std::clamp(index, 0, childCount());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
}

// A transform counts as a child of itself, which lets SetParent refuse both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // World values are read before the links change, as they depend on the old parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  widget_->BeforeParentChange(newParent ? newParent->widget_ : nullptr);
  if (parent_) parent_->RemoveChild(this);
  if (newParent) newParent->InsertChild(this, newParent->childCount());
  if (worldPositionStays) {
    if (newParent) {
      Vector3 ps = newParent->lossyScale();
      // A world scale of 2 under a parent scale of 4 becomes 0.5 locally; an axis the parent
      // scales to 0 gets 0 to avoid dividing by zero.
      localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localScale_ = ws;
    }
    MarkDirty();
    SetRotation(wr);
    SetPosition(wp);
  } else {
    // The local values stay, but the world matrix now depends on another parent.
    MarkDirty();
  }
  widget_->AfterParentChange();
}

// SetParent takes the child out of children_, which is what ends the loop; world placement is
// kept.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// Follows names from this transform through direct children, taking the first match at each level.
// Empty parts and "." are skipped, so "a//b/" equals "a/b", a leading slash does not start at the
// root, and an empty path returns this transform. Going above the root with ".." gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->widget_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}
