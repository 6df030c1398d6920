#pragma once
// Internal: the physics world's records of colliders, Bullet objects and joints. Includes
// Bullet; only platform/physics sources include it.
//
// Every enabled collider has a ColliderSlot. Colliders are placed into Bullet objects
// (ObjectSlot): a Body is one btRigidBody per Rigidbody, shaped by its solid colliders (one
// shape, or a compound of several); a Follower is a btRigidBody of mass 0 for one collider that
// follows its own transform: static colliders, triggers, and triangle meshes on kinematic
// bodies. Slots are owned by the world and freed only when no contact record refers to them.

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

class Joint;
class Mesh;
class Transform;
class Widget;

namespace physics_detail {

struct ObjectSlot;
struct JointSlot;

/// The values that define a collider's shape, compared before each step to notice edits.
struct ShapeParams {
  Collider::ShapeKind kind = Collider::ShapeKind::Box;
  Vector3 center{0, 0, 0};
  Vector3 size{0, 0, 0};
  float radius = 0;
  float height = 0;
  int direction = 0;
  const Mesh* mesh = nullptr;
  std::uint64_t meshVersion = 0;
  bool convex = false;
  bool concave = false;  // built as a triangle mesh (depends on the owner body too)
  Vector3 scale{1, 1, 1};
  bool operator==(const ShapeParams&) const = default;
};

/// Triangle data a Bullet mesh shape points into; scaled into the collider's frame.
struct MeshShapeData {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  /// Unit face normal of each triangle, (p1 − p0) × (p2 − p0), in the collider's frame.
  std::vector<btVector3> normals;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct ColliderSlot {
  std::uint32_t id = 0;          // registration order; the key of contact records
  Collider* collider = nullptr;  // null once the collider has left the world
  Ref<Collider> ref;
  Widget* widget = nullptr;
  Transform* transform = nullptr;

  // Cached component values.
  ShapeParams params;
  bool isTrigger = false;
  int layer = 0;
  std::shared_ptr<PhysicMaterial> material;
  const PhysicMaterial* mat = nullptr;  // never null: the material or the default
  bool hasIgnores = false;

  // The shape, built for the current scale (the mesh data it points into outlives it).
  std::unique_ptr<MeshShapeData> mesh;
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();  // shape centre in the collider object's frame
  float volume = 0;
  bool valid = false;

  // Placement.
  ObjectSlot* object = nullptr;  // the Bullet object holding it; null when out of the world
  ObjectSlot* owner = nullptr;   // the body it belongs to; null when static
  Ref<Rigidbody> bodyRef;
  /// The collider object's frame in the owner body's object frame (unscaled).
  btTransform localPose = btTransform::getIdentity();
  std::uint64_t syncedVersion = ~0ull;

  // Bookkeeping.
  bool needsResolve = true;
  bool shapeDirty = true;
  bool queued = false;
  std::uint64_t removedAtStep = 0;
  size_t index = 0;

  bool concave() const { return params.concave; }
};

enum class ObjectKind { Body, Follower };

/// What a Rigidbody's fields were when last applied.
struct BodyParams {
  float mass = 1;
  float drag = 0;
  float angularDrag = 0;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode cdm = CollisionDetectionMode::Discrete;
  float sleepThreshold = 0;
  float maxAngularVelocity = 0;
  double stepLength = 0;
  bool operator==(const BodyParams&) const = default;
};

struct ObjectSlot {
  ObjectKind kind = ObjectKind::Follower;
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  /// Body: the shape's children in order (one: the shape itself). Follower: its one collider.
  std::vector<ColliderSlot*> colliders;
  Widget* widget = nullptr;
  Transform* transform = nullptr;
  std::uint64_t syncedVersion = ~0ull;
  /// The Bullet frame in the object's frame (centre of mass for bodies, shape centre for
  /// followers).
  btTransform principal = btTransform::getIdentity();
  bool inWorld = false;
  bool dirty = true;
  bool queued = false;
  size_t index = 0;
  std::uint32_t layerBits = 0;  // union of its colliders' layers
  bool allTriggers = false;
  bool concaveMesh = false;  // a Follower holding a triangle mesh

  // Body only.
  Rigidbody* rb = nullptr;
  Ref<Rigidbody> rbRef;
  BodyParams params;
  bool dynamic = false;  // moved by the simulation (not kinematic)
  bool paramsValid = false;
  btVector3 preVelocity{0, 0, 0};
  bool movedByCode = false;  // MovePosition/MoveRotation this step: write the pose back
  std::vector<JointSlot*> joints;

  // Follower only.
  ObjectSlot* attachedBody = nullptr;
  bool kinematicFollower = false;  // has moved once: Bullet treats it as kinematic from then on

  /// The body identity used for filtering: itself, or the body a follower moves with.
  const ObjectSlot* bodyKey() const { return kind == ObjectKind::Body ? this : attachedBody; }
  bool compoundShape() const { return compound != nullptr; }
  /// The collider behind a contact or ray's child index.
  ColliderSlot* ColliderAt(int childIndex) const {
    if (colliders.empty()) return nullptr;
    if (!compound) return colliders.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(colliders.size())) return nullptr;
    return colliders[static_cast<size_t>(childIndex)];
  }
  /// The world transform of child `i`'s shape.
  btTransform ChildWorld(size_t i) const {
    const btTransform& t = bt->getWorldTransform();
    return compound ? t * compound->getChildTransform(static_cast<int>(i)) : t;
  }
};

struct JointSlot {
  Joint* joint = nullptr;
  Ref<Joint> ref;
  ObjectSlot* a = nullptr;
  ObjectSlot* b = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  /// The joint frame in A's and B's object frames (unscaled), fixed at first build.
  bool framesKnown = false;
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();  // in the world when B is null
  bool connectedToWorld = false;
  bool dirty = true;
  size_t index = 0;
};

/// The slot behind a Bullet object (null for objects that are not ours).
inline ObjectSlot* SlotOf(const btCollisionObject* o) {
  return o ? static_cast<ObjectSlot*>(o->getUserPointer()) : nullptr;
}

}  // namespace physics_detail
