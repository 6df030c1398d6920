#pragma once
// A running engine whose frames are exactly one physics step long, with helpers that build
// bodies and colliders and record the callbacks they receive.

#include "platform/core/Widget.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// Counts every callback of its object and keeps the last contact data.
class ContactRecorder : public Component {
 public:
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  Collision lastCollision;
  Collider* lastOther = nullptr;
  std::vector<std::string> log;  // "enter:Other" ...
  /// Runs inside OnCollisionEnter / OnTriggerEnter (after counting).
  std::function<void(ContactRecorder&)> onEnter;

  void OnCollisionEnter(const Collision& c) override {
    ++collisionEnter;
    Keep(c, "enter");
    if (onEnter) onEnter(*this);
  }
  void OnCollisionStay(const Collision& c) override {
    ++collisionStay;
    Keep(c, "stay");
  }
  void OnCollisionExit(const Collision& c) override {
    ++collisionExit;
    Keep(c, "exit");
  }
  void OnTriggerEnter(Collider* other) override {
    ++triggerEnter;
    lastOther = other;
    log.push_back("trigger-enter:" + other->widget()->name);
    if (onEnter) onEnter(*this);
  }
  void OnTriggerStay(Collider* other) override {
    ++triggerStay;
    lastOther = other;
  }
  void OnTriggerExit(Collider* other) override {
    ++triggerExit;
    lastOther = other;
    log.push_back("trigger-exit:" + other->widget()->name);
  }

 private:
  void Keep(const Collision& c, const char* what) {
    lastCollision = c;
    lastOther = c.collider;
    if (std::string(what) != "stay") log.push_back(std::string(what) + ":" + c.collider->widget()->name);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static EngineOptions Options() {
    EngineOptions o;
    o.frameTime = 0.02;  // one physics step per frame
    return o;
  }
  PhysicsTest() : env(Options()) {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  }

  TestEngine env;
  void Step(int steps = 1) { env.Step(steps); }
  PhysicsWorld& world() { return *PhysicsWorld::Current(); }

  Widget* Make(const std::string& name, const Vector3& position) {
    Widget* w = Widget::Create(name);
    w->transform().SetPosition(position);
    return w;
  }
  /// A static box with its top face at `top`.
  Widget* Floor(const std::string& name = "Floor", float top = 0, const Vector3& size = {20, 1, 20}) {
    Widget* w = Make(name, {0, top - size.y / 2, 0});
    w->AddComponent<BoxCollider>()->size = size;
    return w;
  }
  Rigidbody* Body(Widget* w, float mass = 1) {
    auto* rb = w->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  Widget* Ball(const std::string& name, const Vector3& position, float radius = 0.5f) {
    Widget* w = Make(name, position);
    w->AddComponent<SphereCollider>()->radius = radius;
    Body(w);
    return w;
  }
  ContactRecorder* Record(Widget* w) { return w->AddComponent<ContactRecorder>(); }
};

/// A square in the y = 0 plane from (-h, 0, -h) to (h, 0, h), two triangles facing up (+y).
std::shared_ptr<Mesh> UpwardQuad(float h, const std::string& name = "Quad");
