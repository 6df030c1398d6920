/*
 * Turns scene and template JSON into live object trees, copies such trees, and writes them back as
 * JSON. Building has two phases: objects and components are made and filled while references are
 * only recorded, then the references are resolved once the whole tree exists. Copying works the
 * same way, with a map from originals to copies applied after the last copy is made. Errors while
 * building are thrown as LoadError with the file and the JSON path, and a failed build destroys
 * what it had made before the error goes on to the caller.
 */
#include "platform/core/SceneFormat.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Widget.h"

#include <optional>
#include <set>

using nlohmann::json;

// Size and nesting are checked on the raw text, before the parser builds anything from it. Each
// failure leaves as a LoadError with an empty JSON path, since no place in the document is known
// yet.
nlohmann::json ParseJsonFile(const std::string& text, const std::string& file) {
  if (text.size() > ParseLimits::maxDocumentBytes)
    throw LoadError(file, "", "the file is larger than " + std::to_string(ParseLimits::maxDocumentBytes) + " bytes");
  if (ParseLimits::JsonDepth(text.data(), text.size(), ParseLimits::maxDepth) > ParseLimits::maxDepth)
    throw LoadError(file, "", "nested deeper than " + std::to_string(ParseLimits::maxDepth) + " levels");
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // A syntax error, or a number too large for a double (out_of_range.406). nlohmann's
    // message reads "[json.exception.parse_error.101] parse error at line 3, ...".
    std::string what = e.what();
    auto pos = what.find("] ");
    throw LoadError(file, "", "invalid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2)));
  }
}

namespace {

// Builds the contents of one file. The key stack path_ follows the descent through the document,
// so an error or a recorded reference can tell where it stands.
class Builder final : public LoadContext {
 public:
  Builder(std::string file, Scene& scene) : file_(std::move(file)), scene_(scene) {}

  // The path is read at the moment of the throw, before unwinding pops the keys off the stack.
  [[noreturn]] void Fail(const std::string& message) override { throw LoadError(file_, CurrentPath(), message); }

  void DeferReference(std::string path, std::string componentType, int index,
                      std::function<bool(Object*)> assign) override {
    // The target may stand later in the file, so nothing is looked up here. The JSON path is
    // stored because the stack will have moved on by the time the reference is resolved.
    refs_.push_back({std::move(path), std::move(componentType), index, std::move(assign), CurrentPath(), scope_});
  }

  std::shared_ptr<Asset> LoadAsset(const std::type_info& kind, const std::string& name) override {
    std::string error;
    // The asset must load at once: unlike an object reference, a missing asset fails the build
    // right here, at the path of the field that names it.
    auto a = Resources::Get().LoadAsset(std::type_index(kind), name, error);
    if (!a) Fail(error);
    return a;
  }

  bool TemplateExists(const std::string& name) override { return Resources::Get().TemplateExists(name); }

  void Push(const std::string& key) override { path_.push_back(key); }
  void Pop() override { path_.pop_back(); }

  std::string CurrentPath() const { return codec::JsonPointer(path_); }

  /// Roots against which paths of the current file resolve. A template file resolves
  /// against its root object ("." is the root itself); a scene against its root objects.
  struct Scope {
    // Points at the local vector of BuildScene, so it sees roots added after a reference was
    // recorded. It is valid only until BuildScene returns, which is why references are resolved
    // before that.
    std::vector<Widget*>* sceneRoots = nullptr;
    Widget* templateRoot = nullptr;
  };

  std::vector<Widget*> BuildScene(const json& doc) {
    if (!doc.is_object()) Fail("a scene file holds an object with \"objects\"");
    for (auto& [k, v] : doc.items())
      if (k != "objects" && k != "settings") {
        JsonPathScope s(*this, k);
        Fail("unknown key \"" + k + "\"");
      }
    if (doc.contains("settings") && !doc["settings"].is_object()) {
      JsonPathScope s(*this, "settings");
      codec::Expected(*this, "an object", doc["settings"]);
    }
    std::vector<Widget*> roots;
    // Set before the first object is built, because each recorded reference copies the scope as it
    // stands then.
    scope_.sceneRoots = &roots;
    if (doc.contains("objects")) {
      JsonPathScope s(*this, "objects");
      const json& objects = doc["objects"];
      if (!objects.is_array()) codec::Expected(*this, "an array", objects);
      for (size_t i = 0; i < objects.size(); ++i) {
        JsonPathScope e(*this, std::to_string(i));
        roots.push_back(BuildObject(objects[i], nullptr));
      }
    }
    // Runs after the last root is in place, so an object may refer to one further down the file.
    ResolveReferences();
    return roots;
  }

  Widget* BuildTemplate(const json& doc) {
    Widget* root = BuildObject(doc, nullptr);
    scope_.templateRoot = root;
    // References recorded while building used an empty scope; fix them up.
    for (auto& r : refs_) r.scope.templateRoot = root;
    ResolveReferences();
    return root;
  }

  /// Destroys everything built so far (after a failure).
  void Discard() {
    // Objects with a parent are skipped because they go with their root. The engine may hold other
    // objects in the same scene, so only those recorded in created_ are touched.
    for (auto& r : created_)
      if (Widget* w = r.Get())
        if (!w->transform().parent()) Engine::DestroyDetached(w);
  }

 private:
  struct PendingRef {
    std::string path;
    std::string componentType;
    int index = 0;
    std::function<bool(Object*)> assign;
    std::string jsonPath;
    Scope scope;
  };

  Widget* BuildObject(const json& j, Transform* parent) {
    if (!j.is_object()) codec::Expected(*this, "an object", j);
    Widget* w = nullptr;
    if (j.contains("template")) {
      std::shared_ptr<Template> tmpl = PlacedTemplate(j["template"]);
      CloneMap map;
      // The template's own references were resolved when it was loaded, and CloneTree points them
      // at the copy. The map is not needed after that.
      w = CloneTree(*tmpl->root, &scene_, map);
      // Recorded before Fill, which can throw, so that Discard finds the half-built object.
      created_.emplace_back(w);
      if (parent) w->transform().SetParent(parent, false);
      // The overrides stand beside "template" in this file, so errors name them there.
      Fill(j, w, true);
    } else {
      w = Widget::Create("", &scene_);
      created_.emplace_back(w);
      if (parent) w->transform().SetParent(parent, false);
      Fill(j, w, false);
    }
    return w;
  }

  /// The template an object entry names. An error inside the template's own file names that
  /// file and the path in it, then where it was placed.
  std::shared_ptr<Template> PlacedTemplate(const json& name) {
    JsonPathScope s(*this, "template");
    if (!name.is_string()) codec::Expected(*this, "a template name", name);
    std::string error;
    std::optional<LoadError> inTemplate;
    auto tmpl = Resources::Get().LoadTemplateOrError(name.get<std::string>(), error, &inTemplate);
    if (tmpl) return tmpl;
    // For a mistake in Door.json placed by Level.json, the error carries the file and path of
    // Door.json, and its message ends with "; placed at Level.json: /objects/2/template".
    if (inTemplate)
      throw LoadError(inTemplate->file, inTemplate->jsonPath,
                      inTemplate->message + "; placed at " + file_ + ": " + CurrentPath());
    Fail(error);
  }

  // Applies only the keys that are present, so with overriding set the rest keeps the template's
  // values. Unknown keys are refused first, which turns a misspelt key into an error instead of a
  // silently ignored setting.
  void Fill(const json& j, Widget* w, bool overriding) {
    static const std::set<std::string> kKeys = {"name",     "tag",   "layer",      "active",   "position",
                                                "rotation", "scale", "components", "children", "template"};
    for (auto& [k, v] : j.items())
      if (!kKeys.count(k)) {
        JsonPathScope s(*this, k);
        Fail("unknown key \"" + k + "\"");
      }
    if (j.contains("name")) {
      JsonPathScope s(*this, "name");
      FieldCodec<std::string>::Read(j["name"], w->name, *this);
    }
    if (j.contains("tag")) {
      JsonPathScope s(*this, "tag");
      FieldCodec<std::string>::Read(j["tag"], w->tag, *this);
    }
    if (j.contains("layer")) {
      JsonPathScope s(*this, "layer");
      // Layers outside 0 to 31 are refused.
      w->layer = codec::ReadInteger<int>(j["layer"], *this, 0, 31);
    }
    if (j.contains("active")) {
      JsonPathScope s(*this, "active");
      bool a = true;
      FieldCodec<bool>::Read(j["active"], a, *this);
      w->SetActive(a);
    }
    if (j.contains("position")) {
      JsonPathScope s(*this, "position");
      Vector3 p;
      FieldCodec<Vector3>::Read(j["position"], p, *this);
      w->transform().SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
      JsonPathScope s(*this, "rotation");
      Quaternion q;
      FieldCodec<Quaternion>::Read(j["rotation"], q, *this);
      w->transform().SetLocalRotation(q);
    }
    if (j.contains("scale")) {
      JsonPathScope s(*this, "scale");
      Vector3 v;
      FieldCodec<Vector3>::Read(j["scale"], v, *this);
      w->transform().SetLocalScale(v);
    }
    if (j.contains("components")) {
      JsonPathScope s(*this, "components");
      const json& comps = j["components"];
      if (!comps.is_array()) codec::Expected(*this, "an array", comps);
      // Holds the components that earlier entries of this list already took, so two entries of one
      // type address two different components.
      std::set<const Component*> matched;
      for (size_t i = 0; i < comps.size(); ++i) {
        JsonPathScope e(*this, std::to_string(i));
        FillComponent(comps[i], w, overriding, matched);
      }
    }
    if (j.contains("children")) {
      JsonPathScope s(*this, "children");
      const json& kids = j["children"];
      if (!kids.is_array()) codec::Expected(*this, "an array", kids);
      std::set<const Widget*> matched;
      for (size_t i = 0; i < kids.size(); ++i) {
        JsonPathScope e(*this, std::to_string(i));
        const json& kid = kids[i];
        Widget* existing = nullptr;
        // Only a plain entry with a string name can override an existing child. An entry that
        // places a template, or has no name, adds a new child.
        if (overriding && kid.is_object() && !kid.contains("template") && kid.contains("name") &&
            kid["name"].is_string()) {
          const std::string n = kid["name"].get<std::string>();
          for (Transform* c : w->transform().children())
            if (c->widget()->name == n && !matched.count(c->widget())) {
              existing = c->widget();
              break;
            }
        }
        if (existing) {
          matched.insert(existing);
          Fill(kid, existing, true);
        } else {
          // The new child is marked as taken too; otherwise a later entry of the same name would
          // change it instead of adding another.
          matched.insert(BuildObject(kid, &w->transform()));
        }
      }
    }
  }

  void FillComponent(const json& j, Widget* w, bool overriding, std::set<const Component*>& matched) {
    if (!j.is_object()) codec::Expected(*this, "a component object with \"type\"", j);
    if (!j.contains("type") || !j["type"].is_string()) Fail("a component needs a \"type\"");
    const std::string typeName = j["type"].get<std::string>();
    const ComponentType* type = TypeRegistry::Get().Find(typeName);
    // A type registered only as a placeholder is refused just like an unknown one.
    if (!type || type->placeholder) {
      JsonPathScope s(*this, "type");
      Fail("unknown component type \"" + typeName + "\"");
    }
    Component* c = nullptr;
    if (overriding)
      for (auto& existing : w->components())
        if (existing->type() == type && !matched.count(existing.get())) {
          c = existing.get();
          break;
        }
    if (!c) {
      // A type without a factory can still match an existing component above; it only cannot be
      // created.
      if (!type->factory) {
        JsonPathScope s(*this, "type");
        Fail("component type \"" + typeName + "\" cannot be placed (it is abstract)");
      }
      c = w->AttachComponent(type->factory(), type);
    }
    // Added components count as taken as well, so the next entry of this type does not land on
    // this one.
    matched.insert(c);
    for (auto& [k, v] : j.items()) {
      if (k == "type") continue;
      JsonPathScope s(*this, k);
      if (k == "enabled") {
        bool e = true;
        FieldCodec<bool>::Read(v, e, *this);
        c->SetEnabled(e);
        continue;
      }
      // Keys other than "type" and "enabled" must be registered fields of the type.
      const FieldInfo* f = type->FindField(k);
      if (!f) Fail("component type \"" + typeName + "\" has no field \"" + k + "\"");
      f->Read(*c, v, *this);
    }
  }

  // A template path starts below the template's root. In a scene the first part names a root and
  // the rest is searched under it: "House/Door/Handle" looks for "Door/Handle" under "House".
  Widget* FindInScope(const Scope& scope, const std::string& path) {
    if (scope.templateRoot) {
      Transform* t = scope.templateRoot->transform().Find(path);
      return t ? t->widget() : nullptr;
    }
    if (!scope.sceneRoots) return nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Widget* root : *scope.sceneRoots) {
      if (root->name != first) continue;
      if (slash == std::string::npos) return root;
      // When the rest is not found, the loop goes on, as another root may have the same name.
      if (Transform* t = root->transform().Find(path.substr(slash + 1))) return t->widget();
    }
    return nullptr;
  }

  void ResolveReferences() {
    for (auto& r : refs_) {
      Widget* target = FindInScope(r.scope, r.path);
      if (!target) throw LoadError(file_, r.jsonPath, "reference \"" + r.path + "\" points nowhere");
      // Without a component type the reference is to the object itself, and the callback decides
      // whether its kind fits.
      if (r.componentType.empty()) {
        if (!r.assign(target)) throw LoadError(file_, r.jsonPath, "reference \"" + r.path + "\" is of the wrong kind");
        continue;
      }
      // The name may belong to no registered component type. Then want is null, and the assign
      // callback itself decides which components count.
      const ComponentType* want = TypeRegistry::Get().Find(r.componentType);
      bool done = false;
      int skip = r.index;
      for (auto& c : target->components()) {
        if (want && !c->type()->IsA(want)) continue;
        if (!want && !r.assign(c.get())) continue;
        // Counts down over matching components only: with index 1 the first match is passed over
        // and the second is assigned.
        if (skip-- > 0) continue;
        if (r.assign(c.get())) {
          done = true;
          break;
        }
      }
      // Also reached when the object has matching components but fewer than the index asks for.
      if (!done)
        throw LoadError(file_, r.jsonPath,
                        "reference \"" + r.path + "\": the object has no " +
                            (r.index > 0 ? "component " + std::to_string(r.index) + " of type " : "") +
                            r.componentType + " component");
    }
    refs_.clear();
  }

  std::string file_;
  Scene& scene_;
  std::vector<std::string> path_;
  std::vector<PendingRef> refs_;
  std::vector<Ref<Widget>> created_;
  Scope scope_;
};

}  // namespace

std::vector<Widget*> BuildSceneObjects(const json& doc, const std::string& file, Scene& scene) {
  Builder b(file, scene);
  try {
    return b.BuildScene(doc);
  } catch (...) {
    // Any exception, not just LoadError, clears the partial objects out of the scene before it is
    // passed on.
    b.Discard();
    throw;
  }
}

Widget* BuildTemplateObject(const json& doc, const std::string& file, Scene& scene) {
  Builder b(file, scene);
  try {
    return b.BuildTemplate(doc);
  } catch (...) {
    b.Discard();
    throw;
  }
}

namespace {

// Copies one object, then its children in order. Every copied object and component is entered in
// the map, and made collects the new components for the second pass in CloneTree.
Widget* CloneNode(const Widget& src, Scene* scene, Transform* parent, CloneMap& map, std::vector<Component*>& made) {
  Widget* w = Widget::Create(src.name, scene);
  w->tag = src.tag;
  w->layer = src.layer;
  w->SetActive(src.activeSelf());
  // Parented first, then given the source's local values, so the copy sits in its parent as the
  // original does in its own.
  if (parent) w->transform().SetParent(parent, false);
  w->transform().SetLocalPosition(src.transform().localPosition());
  w->transform().SetLocalRotation(src.transform().localRotation());
  w->transform().SetLocalScale(src.transform().localScale());
  map.map[&src] = w;
  for (const auto& c : src.components()) {
    const ComponentType* type = c->type();
    // Components that cannot be created or are already destroyed are left out of both the copy and
    // the map.
    if (!type || !type->factory || c->IsDestroyed()) continue;
    std::unique_ptr<Component> copy = type->factory();
    // Field values are in place before the component is attached to its object.
    for (const FieldInfo* f : type->AllFields()) f->Copy(*c, *copy);
    copy->SetEnabled(c->enabled());
    Component* raw = w->AttachComponent(std::move(copy), type);
    map.map[c.get()] = raw;
    made.push_back(raw);
  }
  for (Transform* child : src.transform().children()) CloneNode(*child->widget(), scene, &w->transform(), map, made);
  return w;
}

}  // namespace

Widget* CloneTree(const Widget& original, Scene* scene, CloneMap& map) {
  std::vector<Component*> made;
  Widget* root = CloneNode(original, scene, nullptr, map, made);
  // Needs the complete map: a field of the first child may refer to the last one, which had no
  // copy yet when the first was made.
  for (Component* c : made)
    for (const FieldInfo* f : c->type()->AllFields()) f->Remap(*c, map);
  return root;
}

namespace {

class Writer final : public SaveContext {
 public:
  explicit Writer(const std::vector<Widget*>& roots) : roots_(roots) {}
  // A component yields the path of its object. Anything outside the trees being written yields an
  // empty path, since the file could not name it.
  std::string PathOf(const Object* o) override {
    const Widget* w = dynamic_cast<const Widget*>(o);
    if (!w)
      if (auto c = dynamic_cast<const Component*>(o)) w = c->widget();
    if (!w) return {};
    const Widget* root = const_cast<Widget*>(w)->transform().root()->widget();
    for (Widget* r : roots_)
      if (r == root) return w->Path();
    return {};
  }
  // Leaves out values equal to the defaults tested here, such as layer 0 or scale 1, but writes
  // all fields of a component. Objects that came from a template are written out in full, with no
  // "template" key.
  json WriteObject(const Widget& w) {
    json j;
    j["name"] = w.name;
    if (w.tag != "Untagged") j["tag"] = w.tag;
    if (w.layer != 0) j["layer"] = w.layer;
    if (!w.activeSelf()) j["active"] = false;
    const Transform& t = w.transform();
    if (t.localPosition() != Vector3(0)) j["position"] = FieldCodec<Vector3>::Write(t.localPosition(), *this);
    if (t.localRotation() != Math::Identity()) j["rotation"] = FieldCodec<Quaternion>::Write(t.localRotation(), *this);
    if (t.localScale() != Vector3(1)) j["scale"] = FieldCodec<Vector3>::Write(t.localScale(), *this);
    json comps = json::array();
    for (const auto& c : w.components()) {
      if (!c->type() || c->IsDestroyed()) continue;
      json cj;
      cj["type"] = c->type()->name;
      if (!c->enabled()) cj["enabled"] = false;
      for (const FieldInfo* f : c->type()->AllFields()) cj[f->name] = f->Write(*c, *this);
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    json kids = json::array();
    for (Transform* c : t.children()) kids.push_back(WriteObject(*c->widget()));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
  }

 private:
  const std::vector<Widget*>& roots_;
};

}  // namespace

// The roots passed in also decide which references can be written, through PathOf. The result
// holds only "objects", without scene settings.
json WriteSceneObjects(const std::vector<Widget*>& roots) {
  Writer w(roots);
  json objects = json::array();
  for (Widget* r : roots) objects.push_back(w.WriteObject(*r));
  return json{{"objects", std::move(objects)}};
}
