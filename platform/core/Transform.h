#pragma once
// Position, rotation and scale of an object, relative to its parent, and the hierarchy.
// World values are computed on demand and cached until something above changes.

#include "platform/core/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

class Widget;

class Transform {
 public:
  explicit Transform(Widget* owner) : widget_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Widget* widget() const { return widget_; }

  // Local values (relative to the parent).
  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return Math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

  // World values.
  Vector3 position() const;
  Quaternion rotation() const;
  /// The world scale, ignoring any skew a rotated parent introduces.
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return Math::ToEuler(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  const Matrix4& localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotates a direction (no scale).
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  /// Rotates and scales a vector (no translation).
  Vector3 TransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool relativeToSelf = true);
  void Rotate(const Vector3& eulerDegrees, bool relativeToSelf = true);
  /// Turns so that forward points at `target`.
  void LookAt(const Vector3& target, const Vector3& worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  Transform* root();
  /// Moves under `newParent` (null: to the scene root). With `worldPositionStays` the
  /// world position, rotation and scale are kept; otherwise the local values are.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// Finds a descendant by a "A/B/C" path of child names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  /// Detaches all children to the scene root, keeping their world placement.
  void DetachChildren();

  /// Set whenever this transform or one above it changes; readers clear it themselves
  /// (`t.hasChanged = false`). Reads and writes like a bool.
  class ChangedFlag {
   public:
    ChangedFlag(const ChangedFlag&) = delete;
    ChangedFlag& operator=(const ChangedFlag&) = delete;
    operator bool() const { return value_; }
    ChangedFlag& operator=(bool value) {
      value_ = value;
      if (!value) owner_->Unsettle();
      return *this;
    }

   private:
    friend class Transform;
    explicit ChangedFlag(const Transform* owner) : owner_(owner) {}
    const Transform* owner_;
    bool value_ = true;
  };
  ChangedFlag hasChanged{this};
  /// Increases on every change of the world placement (this one's or a parent's).
  std::uint64_t version() const {
    Unsettle();
    return version_;
  }
  /// Starts loading the local values and marks, for a loop about to set many transforms.
  void Prefetch() const {
    __builtin_prefetch(&localRotation_);
    __builtin_prefetch(&version_);
  }
  /// Increases whenever any transform anywhere changes, so a system that mirrors transforms
  /// (physics) can tell cheaply that nothing moved since it last looked.
  static std::uint64_t changeCount() { return sChangeCount_; }

 private:
  friend class Widget;
  friend class Engine;
  void MarkDirty();
  /// Someone looked at this transform (its world values, version or change mark): the next
  /// change above it must walk down to it again.
  void Unsettle() const {
    for (const Transform* t = this; t && t->settled_; t = t->parent_) t->settled_ = false;
  }
  void RemoveChild(Transform* child);
  void InsertChild(Transform* child, int index);

  Widget* widget_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4 world_{1.0f};
  mutable bool dirty_ = true;
  /// This transform and all below it are dirty and marked changed, with versions nobody has
  /// read since: a further change above needs to go no deeper than here.
  mutable bool settled_ = false;
  std::uint64_t version_ = 0;
  static inline std::uint64_t sChangeCount_ = 0;
};
