/*
 * Does the class-independent work behind GameEngineSingleton::Instance(): finding or building the
 * object for the component, then putting it into the running scenes. FindOrMakeObject builds new
 * objects in the engine's staging scene, and PlaceInstance recognises them by that scene.
 * Instance() must therefore add and record the component between the two calls.
 */
#include "framework/core/GameEngineSingleton.h"

#include "platform/core/Log.h"
#include "platform/core/SceneFormat.h"

#include <stdexcept>

// Testing HasCurrent first makes this false, not an access to a missing engine, when none is
// running.
bool GameEngineSingletonBase::quitting() { return Engine::HasCurrent() && Engine::Current().quitting(); }

void GameEngineSingletonBase::WarnRequestedWhileQuitting(const std::string& className) {
  Log::Warning("GameEngineSingleton: requested Instance while terminating {}", className);
}

void GameEngineSingletonBase::RaiseTooMany(const std::string& className, std::size_t count) {
  Log::Error("Singleton: there are {} of {}", count, className);
  throw std::runtime_error("Too many (" + std::to_string(count) + ") template singletons of type: " + className);
}

Widget* GameEngineSingletonBase::FindOrMakeObject(const std::string& className, bool hasTemplate,
                                                  const std::string& templateName) {
  // 1. An object named like the class, or like its copy from a template.
  if (Widget* w = Widget::Find(className)) return w;
  // Step 2 names its copies this way, so an earlier copy is reused when the template's root is
  // named like the class.
  if (Widget* w = Widget::Find(className + "(Clone)")) return w;

  Engine& engine = Engine::Current();
  Scene* staging = &engine.stagingScene();
  // 2. A copy of the template object, at the origin without rotation. A template that is
  // missing or broken counts as none.
  if (hasTemplate && engine.resources().TemplateExists(templateName)) {
    std::string error;
    auto tmpl = engine.resources().LoadTemplateOrError(templateName, error);
    if (tmpl && tmpl->root) {
      CloneMap map;
      Widget* w = CloneTree(*tmpl->root, staging, map);
      w->name = (tmpl->root->name.empty() ? templateName : tmpl->root->name) + "(Clone)";
      w->transform().SetLocalPosition(Vector3(0));
      w->transform().SetLocalRotation(Math::Identity());
      return w;
    }
    // Not fatal: control goes on to step 3, so the caller still gets an object.
    Log::Warning("GameEngineSingleton: template {} could not be used: {}", templateName, error);
  }
  // 3. A new empty object.
  return Widget::Create(className, staging);
}

void GameEngineSingletonBase::PlaceInstance(Widget* w, bool keepAcrossLoads) {
  if (!w || w->IsDestroyed()) return;
  Engine& engine = Engine::Current();
  // The root decides, because a found object may be a child and a tree moves as a whole.
  Widget* root = w->transform().root()->widget();
  if (root->scene() == &engine.stagingScene()) {
    Scene* target = keepAcrossLoads ? &engine.scenes().dontDestroyOnLoadScene() : engine.scenes().activeScene();
    engine.MoveToScene(root, target);
    return;
  }
  // A found object already lives in a running scene, so it is only marked, and otherwise left
  // alone.
  if (keepAcrossLoads) DontDestroyOnLoad(w);
}
