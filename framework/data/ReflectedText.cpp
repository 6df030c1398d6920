/*
 * Reaches a control's fields by name through the type registry's save and load code. A field is
 * written out as JSON to learn its value or the objects it refers to, and read from JSON to change
 * it. TextField decides for Get, Set and FindText alike what counts as a text.
 */
#include "framework/data/ReflectedText.h"

#include "platform/core/Component.h"
#include "platform/core/Json.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Widget.h"

#include <stdexcept>
#include <vector>

namespace {

/// Remembers the objects a field refers to while it is written out.
class CaptureContext : public SaveContext {
 public:
  std::vector<Object*> objects;
  // The returned path is only a filler; Referenced uses the recorded pointers and ignores the
  // JSON.
  std::string PathOf(const Object* o) override {
    objects.push_back(const_cast<Object*>(o));
    return "#";
  }
};

/// Reads one text value into a field (a text needs no references or assets).
class TextContext : public LoadContext {
 public:
  [[noreturn]] void Fail(const std::string& message) override { throw std::runtime_error(message); }
  void DeferReference(std::string, std::string, int, std::function<bool(Object*)>) override { Fail("no references"); }
  std::shared_ptr<Asset> LoadAsset(const std::type_info&, const std::string&) override {
    throw std::runtime_error("no assets");
  }
  bool TemplateExists(const std::string&) override { return false; }
  void Push(const std::string&) override {}
  void Pop() override {}
};

const FieldInfo* TextField(const Component* c) {
  if (!c || !c->type()) return nullptr;
  const FieldInfo* f = c->type()->FindField("text");
  if (!f) return nullptr;
  CaptureContext ctx;
  // Writing the field out shows its JSON type: a "text" field holding a number is turned down
  // here, so Get can take the string without a check.
  return f->Write(*c, ctx).is_string() ? f : nullptr;
}

}  // namespace

std::optional<std::string> ReflectedText::Get(const Component* control) {
  const FieldInfo* f = TextField(control);
  if (!f) return std::nullopt;
  CaptureContext ctx;
  return f->Write(*control, ctx).get<std::string>();
}

bool ReflectedText::Set(Component* control, const std::string& text) {
  const FieldInfo* f = TextField(control);
  if (!f) return false;
  TextContext ctx;
  try {
    f->Read(*control, Json(text), ctx);
  } catch (const std::exception&) {
    // Whatever standard exception the read throws, including those of TextContext, becomes a plain
    // false.
    return false;
  }
  return true;
}

Component* ReflectedText::FindText(const Widget* w, const Component* except) {
  if (!w) return nullptr;
  for (const auto& c : w->components())
    if (c.get() != except && !c->IsDestroyed() && TextField(c.get())) return c.get();
  return nullptr;
}

Component* ReflectedText::Referenced(const Component* control, std::string_view field) {
  if (!control || !control->type()) return nullptr;
  const FieldInfo* f = control->type()->FindField(field);
  if (!f) return nullptr;
  CaptureContext ctx;
  f->Write(*control, ctx);
  // Two recorded objects would be ambiguous, so they give null, as does a field that records none.
  if (ctx.objects.size() != 1) return nullptr;
  if (auto* c = dynamic_cast<Component*>(ctx.objects[0])) return c;
  if (auto* w = dynamic_cast<Widget*>(ctx.objects[0])) return FindText(w);
  return nullptr;
}
