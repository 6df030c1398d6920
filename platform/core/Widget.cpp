/*
 * Creates widgets, attaches their components, and carries changes of active state and parent
 * through the tree. A scene owns its widgets one by one, and a widget owns its components.
 * SetActive and AfterParentChange both lead to RefreshActiveInHierarchy, which settles the flags
 * of a subtree before the Engine wakes or puts to sleep what changed. Copies are cloned into the
 * staging scene, placed, and only then moved to their destination.
 */
#include "platform/core/Widget.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFormat.h"

#include <algorithm>

Widget::Widget(std::string n, Scene* s) : name(std::move(n)), transform_(this), scene_(s) {}

Widget::~Widget() = default;

// A null scene means the active one. Adopt takes ownership and AddRoot lists the widget
// separately, as it has no parent yet; the caller gets a pointer it does not own.
Widget* Widget::Create(std::string name, Scene* scene) {
  Engine& e = Engine::Current();
  if (!scene) scene = e.scenes().activeScene();
  auto w = std::unique_ptr<Widget>(new Widget(std::move(name), scene));
  Widget* raw = w.get();
  scene->Adopt(std::move(w));
  scene->AddRoot(raw);
  return raw;
}

Component* Widget::AttachComponent(std::unique_ptr<Component> c, const ComponentType* type) {
  Component* raw = c.get();
  // The owner, type and hooks are set before WakeComponent, so they are in place when the
  // component wakes.
  raw->widget_ = this;
  raw->type_ = type;
  raw->hooks_ = type ? type->hooks : std::uint16_t{kAllHooks};
  // This is the union over the components. RemoveComponent leaves the bits set, so it can name
  // callbacks that no remaining component has.
  componentHooks_ |= raw->hooks_;
  components_.push_back(std::move(c));
  if (scene_ && scene_->running() && activeInHierarchy_ && Engine::HasCurrent()) Engine::Current().WakeComponent(raw);
  return raw;
}

Component* Widget::AddComponent(std::string_view typeName) {
  const ComponentType* t = TypeRegistry::Get().Find(typeName);
  // An abstract type is registered but has no factory, so it is refused like an unknown name.
  if (!t || !t->factory) {
    Log::Warning("Widget: no component type named '{}'", typeName);
    return nullptr;
  }
  return AttachComponent(t->factory(), t);
}

void Widget::RemoveComponent(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it)
    if (it->get() == c) {
      // Erasing the owning pointer destroys the component at once, and c must not be used
      // afterwards. A component that is not on this widget is ignored.
      components_.erase(it);
      return;
    }
}

void Widget::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void Widget::RefreshActiveInHierarchy() {
  Transform* p = transform_.parent();
  // Under an inactive parent, SetActive(true) changes only activeSelf_: now stays false, nothing
  // is woken, and the widget comes on later with its parent.
  bool now = activeSelf_ && (!p || p->widget()->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  // Update flags of the whole subtree first, then deliver the calls.
  std::vector<Widget*> changed;
  std::vector<Widget*> stack{this};
  while (!stack.empty()) {
    Widget* w = stack.back();
    stack.pop_back();
    Transform* wp = w->transform_.parent();
    // A parent is popped and updated before its children are pushed, so its flag is already the
    // new one when a child reads it here.
    bool v = w->activeSelf_ && (w == this ? now : (!wp || wp->widget()->activeInHierarchy_));
    // An unchanged widget ends the walk on its branch. A child that is switched off itself stays
    // off when its parent comes on, so nothing below it changes either.
    if (w != this && v == w->activeInHierarchy_) continue;
    w->activeInHierarchy_ = v;
    if (v) Engine::NoteSwitchedOn();
    changed.push_back(w);
    // Pushed in reverse so that they pop in sibling order: for children A and B, B goes on first
    // and A is handled first, with its whole subtree before B.
    for (auto it = w->transform_.children().rbegin(); it != w->transform_.children().rend(); ++it)
      stack.push_back((*it)->widget());
  }
  // Outside a running scene the flags above are still updated; only the wake and sleep calls are
  // left out.
  if (!scene_ || !scene_->running() || !Engine::HasCurrent()) return;
  Engine& e = Engine::Current();
  for (Widget* w : changed) {
    if (now)
      e.WakeObject(w);
    else
      e.SleepObject(w);
  }
}

// For roots A, B and C, B gives 1. A widget that is not in the list, such as one with a parent,
// gives the number of roots, here 3; one without a scene gives 0.
int Widget::RootIndex() const {
  if (!scene_) return 0;
  const auto& roots = scene_->roots();
  auto it = std::find(roots.begin(), roots.end(), this);
  return static_cast<int>(it - roots.begin());
}

void Widget::SetRootIndex(int index) {
  if (!scene_) return;
  // Taken out first, so index refers to the list without this widget.
  scene_->RemoveRoot(this);
  scene_->AddRoot(this, index);
}

// Must run while the old parent is still set, because a null parent is what marks the widget as a
// listed root.
void Widget::BeforeParentChange(Widget* /*newParent*/) {
  if (!transform_.parent() && scene_) scene_->RemoveRoot(this);
}

void Widget::AfterParentChange() {
  Transform* p = transform_.parent();
  if (!p) {
    if (scene_) scene_->AddRoot(this);
  } else if (p->widget()->scene_ != scene_ && Engine::HasCurrent()) {
    // Joining a tree of another scene: move ownership of the subtree there, and wake it
    // when it comes from a scene that does not run (a freshly built copy).
    Scene* target = p->widget()->scene_;
    // Decided while scene_ is still the old scene. Going from the staging scene to a running one
    // gives true; going between two running scenes gives false, as the widgets are awake already.
    bool wake = target && target->running() && !(scene_ && scene_->running());
    // The list grows while it is walked, hence the index instead of iterators. It is complete
    // before any ownership moves.
    std::vector<Widget*> subtree{this};
    for (size_t i = 0; i < subtree.size(); ++i)
      for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(c->widget());
    for (Widget* w : subtree) {
      // Each widget is handed over singly, and owned keeps it alive between the two scenes.
      auto owned = w->scene_->Release(w);
      target->Adopt(std::move(owned));
    }
    // This does nothing when the active flag stays the same, as for an active copy put under an
    // active parent, so a tree from a scene that does not run needs WakeTree as well.
    RefreshActiveInHierarchy();
    if (wake) Engine::Current().WakeTree(this);
    return;
  }
  RefreshActiveInHierarchy();
}

// Changes only the scene pointers; ownership moves through Release and Adopt.
void Widget::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (Transform* c : transform_.children()) c->widget()->SetSceneRecursive(s);
}

// Returns how many components accepted the operation. A component added during the calls is not in
// the snapshot and does not get this message.
int Widget::SendMessage(std::string_view op, const Args& args) {
  int n = 0;
  // Components may be added or removed by the calls; walk a snapshot.
  std::vector<Ref<Component>> snapshot;
  snapshot.reserve(components_.size());
  for (auto& c : components_) snapshot.emplace_back(c.get());
  for (auto& r : snapshot)
    if (Component* c = r.Get())
      if (c->CallOperation(op, args)) ++n;
  return n;
}

int Widget::BroadcastMessage(std::string_view op, const Args& args) {
  int n = SendMessage(op, args);
  // The children are listed after this widget's own components were called, so a child those calls
  // attached is included. The references let the loop skip a child that is gone by its turn.
  std::vector<Ref<Widget>> kids;
  for (Transform* c : transform_.children()) kids.emplace_back(c->widget());
  for (auto& k : kids)
    if (Widget* w = k.Get()) n += w->BroadcastMessage(op, args);
  return n;
}

namespace {

// Searches depth first, the widget before its children; an inactive widget hides everything below
// it.
Widget* FindInTree(Widget* w, std::string_view name) {
  if (!w->activeInHierarchy()) return nullptr;
  if (w->name == name) return w;
  for (Transform* c : w->transform().children())
    if (Widget* f = FindInTree(c->widget(), name)) return f;
  return nullptr;
}

void CollectTag(Widget* w, std::string_view tag, std::vector<Widget*>& out) {
  if (!w->activeInHierarchy()) return;
  if (w->tag == tag) out.push_back(w);
  for (Transform* c : w->transform().children()) CollectTag(c->widget(), tag, out);
}

}  // namespace

Widget* Widget::Find(std::string_view name) {
  if (!Engine::HasCurrent()) return nullptr;
  // With a slash the first part must name a root: "A/B/C" looks for "B/C" under each active root
  // "A" until one leads to an active widget. A plain name matches at any depth.
  size_t slash = name.find('/');
  for (Scene* s : Engine::Current().scenes().RunningScenes()) {
    for (Widget* root : s->roots()) {
      if (root->IsDestroyed()) continue;
      if (slash != std::string_view::npos) {
        if (root->name != name.substr(0, slash) || !root->activeInHierarchy()) continue;
        Transform* t = root->transform().Find(name.substr(slash + 1));
        if (t && t->widget()->activeInHierarchy()) return t->widget();
        continue;
      }
      if (Widget* f = FindInTree(root, name)) return f;
    }
  }
  return nullptr;
}

Widget* Widget::FindWithTag(std::string_view tag) {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<Widget*> Widget::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Widget*> out;
  if (!Engine::HasCurrent()) return out;
  for (Scene* s : Engine::Current().scenes().RunningScenes())
    for (Widget* root : s->roots()) CollectTag(root, tag, out);
  return out;
}

std::string Widget::Path() const {
  std::string p = name;
  // Parents are put in front one at a time: "C" becomes "B/C", then "A/B/C", the form that Find
  // takes.
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->widget()->name + "/" + p;
  return p;
}

void Destroy(Widget* w, float delay) {
  if (w) Engine::Current().ScheduleDestroy(w, delay);
}
void Destroy(Component* c, float delay) {
  if (c) Engine::Current().ScheduleDestroy(c, delay);
}
void DestroyImmediate(Widget* w) {
  if (w) Engine::Current().DestroyNow(w);
}

void DontDestroyOnLoad(Widget* w) {
  if (!w) return;
  // The whole tree moves, not just w, since a child shares the scene of its parent.
  Widget* root = w->transform().root()->widget();
  Engine& e = Engine::Current();
  Scene* target = &e.scenes().dontDestroyOnLoadScene();
  if (root->scene() == target) return;
  e.MoveToScene(root, target);
}

namespace {

// Copies are built outside the running scenes first, so no component of the copy wakes
// before the whole tree exists, its references point into it and it stands where it belongs.
Widget* InstantiateCopy(const Widget* original, const Vector3* position, const Quaternion* rotation,
                        Transform* parent) {
  if (!original) return nullptr;
  Engine& e = Engine::Current();
  CloneMap map;
  Widget* w = CloneTree(*original, &e.stagingScene(), map);
  w->name = original->name + "(Clone)";
  // Placed before anything wakes: with a position it is the world pose (kept when parented),
  // without one the original's local pose under the parent.
  if (position) w->transform().SetPositionAndRotation(*position, *rotation);
  // The new parent is in another scene than the staging one, so AfterParentChange takes over the
  // ownership and the waking.
  if (parent)
    w->transform().SetParent(parent, position != nullptr);  // moves into the parent's scene and wakes
  else
    e.MoveToScene(w, e.scenes().activeScene());
  return w;
}

}  // namespace

// Position and rotation go together: InstantiateCopy reads the rotation whenever a position is
// given.
Widget* Instantiate(const Widget* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  return InstantiateCopy(original, &position, &rotation, parent);
}

Widget* Instantiate(const Widget* original, Transform* parent) {
  return InstantiateCopy(original, nullptr, nullptr, parent);
}
