#pragma once
// Shared pieces of the animation tests: a fixture that writes controllers and clips into
// the test's content folder and builds animated objects, a component with animatable
// fields that receives animation events, and a state behaviour that records its calls.

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Animatable fields and event receivers.
class AnimTarget : public Component {
 public:
  float alpha = 1;
  Color color{1, 1, 1, 1};
  bool flag = false;
  int count = 0;
  Vector3 offset{0, 0, 0};
  std::string label;
  std::vector<std::string> received;
  void OnEvent() { received.push_back("OnEvent"); }
  void Hit(int v) { received.push_back("Hit " + std::to_string(v)); }
  void Say(std::string s) { received.push_back("Say " + s); }
};

/// One call of a RecordingBehaviour.
struct BehaviourCall {
  std::string hook;   // "Enter", "Update" or "Exit"
  std::string state;  // the state's name from the state info
  float normalizedTime;
  int layer;
};

/// Records every call into `Calls()`.
class RecordingBehaviour : public StateMachineBehaviour {
 public:
  static std::vector<BehaviourCall>& Calls();
  void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer) override { Add("Enter", info, layer); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int layer) override { Add("Update", info, layer); }
  void OnStateExit(Animator&, const AnimatorStateInfo& info, int layer) override { Add("Exit", info, layer); }

 private:
  static void Add(const char* hook, const AnimatorStateInfo& info, int layer) {
    Calls().push_back({hook, std::string(info.name), info.normalizedTime, layer});
  }
};

class AnimationTest : public EngineTest {
 protected:
  AnimationTest() { RecordingBehaviour::Calls().clear(); }

  void WriteController(const std::string& name, const std::string& json) {
    env.WriteContent("animators/" + name + ".json", json);
  }
  void WriteClip(const std::string& name, const std::string& json) {
    env.WriteContent("animations/" + name + ".json", json);
  }
  std::shared_ptr<AnimatorController> Controller(const std::string& name) {
    auto c = AnimatorController::Load(name);
    EXPECT_TRUE(c) << "controller " << name << " does not load";
    return c;
  }

  /// An object `name` with the given children (paths like "Arm/Hand" make the chain),
  /// an AnimTarget, and an Animator running `controller`.
  Animator* MakeAnimator(const std::string& controller, const std::vector<std::string>& children = {"Child"},
                         const std::string& name = "Root") {
    Widget* root = Widget::Create(name);
    for (const std::string& path : children) {
      Transform* parent = &root->transform();
      size_t start = 0;
      while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = parent->Find(part);
        if (!next) {
          Widget* w = Widget::Create(part);
          w->transform().SetParent(parent, false);
          w->AddComponent<AnimTarget>();
          next = &w->transform();
        }
        parent = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
    }
    root->AddComponent<AnimTarget>();
    auto* a = root->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(Controller(controller));
    return a;
  }

  /// Runs frames of the fixed frame time (1/60 s) until `seconds` have passed.
  void Run(double seconds) { engine().RunSeconds(seconds); }
  AnimTarget* Target(Animator* a, const std::string& path = "") {
    Transform* t = a->transform()->Find(path);
    return t ? t->widget()->GetComponent<AnimTarget>() : nullptr;
  }
  std::string StateName(Animator* a, int layer = 0) { return std::string(a->GetCurrentAnimatorStateInfo(layer).name); }
};
