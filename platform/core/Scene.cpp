/*
 * Owns a scene's objects in one list whose order does not matter, and keeps the ordered roots in a
 * second list of raw pointers. Each object stores its slot in the first list, so Release needs no
 * search.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/Widget.h"

#include <algorithm>

Scene::Scene(std::string name, int buildIndex, bool running)
    : name_(std::move(name)), buildIndex_(buildIndex), running_(running) {}

Scene::~Scene() { Clear(); }

void Scene::Clear() {
  // Destroy roots first (each takes its subtree), last root first.
  while (!roots_.empty()) {
    Widget* w = roots_.back();
    if (Engine::HasCurrent())
      Engine::Current().DestroyNow(w);
    else
      Engine::DestroyDetached(w);
  }
  widgets_.clear();
}

void Scene::Adopt(std::unique_ptr<Widget> w) {
  w->scene_ = this;
  w->sceneSlot_ = widgets_.size();
  widgets_.push_back(std::move(w));
}

std::unique_ptr<Widget> Scene::Release(Widget* w) {
  // Ownership only: the order that matters (roots, children) is kept elsewhere.
  size_t slot = w->sceneSlot_;
  if (slot >= widgets_.size() || widgets_[slot].get() != w) return nullptr;
  std::unique_ptr<Widget> out = std::move(widgets_[slot]);
  // The last object fills the gap: with slots 0 to 4, releasing slot 1 moves the object from slot
  // 4 there and updates its stored slot.
  if (slot + 1 != widgets_.size()) {
    widgets_[slot] = std::move(widgets_.back());
    widgets_[slot]->sceneSlot_ = slot;
  }
  widgets_.pop_back();
  return out;
}

void Scene::AddRoot(Widget* w, int index) {
  if (index < 0 || index >= static_cast<int>(roots_.size()))
    roots_.push_back(w);
  else
    roots_.insert(roots_.begin() + index, w);
}

void Scene::RemoveRoot(Widget* w) {
  auto it = std::find(roots_.begin(), roots_.end(), w);
  if (it != roots_.end()) roots_.erase(it);
}
