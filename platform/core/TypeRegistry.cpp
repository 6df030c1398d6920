/*
 * Keeps one ComponentType per component class and finds it by name or by C++ type. byName_ owns
 * the entries and byType_ points at the same objects, so Add must keep both maps in step. Lookups
 * of fields, operations and kinship follow the base pointers upwards from the type asked.
 */
#include "platform/core/TypeRegistry.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"

#include <cxxabi.h>

#include <cstdlib>

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

ComponentType& TypeRegistry::Add(std::string name, std::type_index t) {
  auto existing = byType_.find(t);
  if (existing != byType_.end()) {
    // A placeholder made on first use gets its real name now.
    ComponentType* type = existing->second;
    if (type->name != name) {
      // Moving the map node to its new key leaves the ComponentType at its address, which byType_,
      // TypeSlot and the base pointers of derived types hold.
      auto node = byName_.extract(type->name);
      node.key() = name;
      type->name = name;
      byName_.insert(std::move(node));
    }
    return *type;
  }
  auto type = std::make_unique<ComponentType>();
  type->name = name;
  type->cppType = t;
  ComponentType* raw = type.get();
  // emplace keeps an entry that already has this name, so a second C++ type claiming it ends the
  // program.
  auto [it, inserted] = byName_.emplace(name, std::move(type));
  if (!inserted) {
    Log::Error("TypeRegistry: two component types named '{}'", name);
    std::abort();
  }
  byType_[t] = raw;
  return *raw;
}

std::vector<const ComponentType*> TypeRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (const auto& [n, t] : byName_) out.push_back(t.get());
  return out;
}

// The most derived type is searched first, so its field hides a base field of the same name.
const FieldInfo* ComponentType::FindField(std::string_view n) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f->name == n) return f.get();
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view n) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (const auto& op : t->operations)
      if (op.name == n) return &op;
  return nullptr;
}

bool ComponentType::IsA(const ComponentType* other) const {
  for (const ComponentType* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

std::vector<const FieldInfo*> ComponentType::AllFields() const {
  std::vector<const ComponentType*> chain;
  for (const ComponentType* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain runs from this type up to its base, so it is walked backwards: C, B, A yields the
  // fields of A, then B, then C.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(f.get());
  return out;
}

std::string DemangledName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : t.name();
  // The demangler allocates its result with malloc; when it fails, d is null and free does
  // nothing.
  std::free(d);
  return out;
}

void ReportBadOperationArgument(const Component& c, const std::string& op) {
  Log::Warning("{}: operation '{}' called with an argument of the wrong kind", c.TypeName(), op);
}
