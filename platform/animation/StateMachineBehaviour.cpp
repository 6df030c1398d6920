/*
 * Keeps a table from class name to factory function, filled by static initialisers and used to
 * create state behaviours by name.
 */
#include "platform/animation/StateMachineBehaviour.h"

#include <map>

namespace {
// The table is a local static so that it exists at the first registration, whichever source file's
// initialisers run first.
std::map<std::string, std::function<std::unique_ptr<StateMachineBehaviour>()>, std::less<>>& Classes() {
  static std::map<std::string, std::function<std::unique_ptr<StateMachineBehaviour>()>, std::less<>> classes;
  return classes;
}
}  // namespace

int StateMachineBehaviour::Register(std::string name, std::function<std::unique_ptr<StateMachineBehaviour>()> make) {
  // A second registration under the same name replaces the first.
  Classes()[std::move(name)] = std::move(make);
  return static_cast<int>(Classes().size());
}

bool StateMachineBehaviour::Exists(std::string_view name) { return Classes().find(name) != Classes().end(); }

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(std::string_view name) {
  auto it = Classes().find(name);
  if (it == Classes().end()) return nullptr;
  auto b = it->second();
  // Set after construction, so a behaviour's constructor still sees an empty name.
  if (b) b->name_ = it->first;
  return b;
}

std::vector<std::string> StateMachineBehaviour::RegisteredNames() {
  std::vector<std::string> out;
  for (const auto& [n, f] : Classes()) out.push_back(n);
  return out;
}
