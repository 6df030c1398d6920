#pragma once
// A scene object: name, tag, layer, active flag, a transform and components.
//
// Widgets belong to a scene, which owns them. Create them with Widget::Create or from a
// template with Instantiate; remove them with Destroy (takes effect at the end of the frame).

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Component;
class ComponentType;
class Scene;

class Widget : public Object {
 public:
  /// Creates an empty, active object at the scene root of `scene` (default: the active
  /// scene). Components added to it wake at once when the scene is running.
  static Widget* Create(std::string name, Scene* scene = nullptr);
  ~Widget() override;

  std::string name;
  std::string tag = "Untagged";
  /// Physics and rendering layer, 0..31.
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // Components.
  template <typename T>
  T* AddComponent();
  /// Adds a component by registered type name; null when the type is unknown.
  Component* AddComponent(std::string_view typeName);
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The callbacks (ComponentHook bits) that some component of this object overrides (one
  /// removed may still count).
  std::uint16_t componentHooks() const { return componentHooks_; }
  /// Attaches a component made elsewhere (scene loader, copies); wakes it when running.
  Component* AttachComponent(std::unique_ptr<Component> c, const ComponentType* type);

  /// Calls the operation `op` on every component of this object that has it.
  /// Returns the number of components that received it.
  int SendMessage(std::string_view op, const Args& args = {});
  /// SendMessage to this object and every descendant.
  int BroadcastMessage(std::string_view op, const Args& args = {});

  // Finding (over all loaded, running scenes).
  /// The first active object with that name; a "A/B/C" path searches below root A.
  static Widget* Find(std::string_view name);
  static Widget* FindWithTag(std::string_view tag);
  static std::vector<Widget*> FindGameObjectsWithTag(std::string_view tag);

  /// Path of names from the root ("Root/Child/Leaf").
  std::string Path() const;

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class SceneBuilder;
  friend class Component;
  friend Widget* CloneTree(const Widget&, Scene*, struct CloneMap&);
  Widget(std::string name, Scene* scene);

  void RemoveComponent(Component* c);
  int RootIndex() const;
  void SetRootIndex(int index);
  void BeforeParentChange(Widget* newParent);
  void AfterParentChange();
  void RefreshActiveInHierarchy();
  void SetSceneRecursive(Scene* s);

  Transform transform_;
  Scene* scene_ = nullptr;
  size_t sceneSlot_ = 0;  // index in the owning scene's list
  std::vector<std::unique_ptr<Component>> components_;
  std::uint16_t componentHooks_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
};

// Free functions of the object model.

/// Schedules `w` (and its children) for destruction at the end of the frame, or after
/// `delay` seconds of game time.
void Destroy(Widget* w, float delay = 0.0f);
void Destroy(Component* c, float delay = 0.0f);
/// Destroys at once, with OnDisable and OnDestroy; avoid inside lifecycle calls.
void DestroyImmediate(Widget* w);
/// Keeps the object's root alive across scene loads.
void DontDestroyOnLoad(Widget* w);
/// Copies `original` and its children into the active scene; references inside the copied
/// tree point into the copy. Awake and OnEnable have run when this returns.
Widget* Instantiate(const Widget* original, const Vector3& position, const Quaternion& rotation,
                    Transform* parent = nullptr);
Widget* Instantiate(const Widget* original, Transform* parent = nullptr);

#include "platform/core/Component.h"

template <typename T>
T* Widget::AddComponent() {
  return static_cast<T*>(AttachComponent(std::make_unique<T>(), TypeOf<T>()));
}

template <typename T>
T* Widget::GetComponent() const {
  for (const auto& c : components_)
    if (!c->IsDestroyed())
      if (auto p = dynamic_cast<T*>(c.get())) return p;
  return nullptr;
}

template <typename T>
std::vector<T*> Widget::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
  return out;
}

template <typename T>
T* Widget::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto p = GetComponent<T>()) return p;
  for (Transform* c : transform_.children())
    if (auto p = c->widget()->GetComponentInChildren<T>(includeInactive)) return p;
  return nullptr;
}

template <typename T>
std::vector<T*> Widget::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* p : GetComponents<T>()) out.push_back(p);
  for (Transform* c : transform_.children())
    for (T* p : c->widget()->GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
  return out;
}

template <typename T>
T* Widget::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto p = t->widget()->GetComponent<T>()) return p;
  return nullptr;
}
