#include "tools/ColliderCombine.h"

#include "level/GameEngineMeshColliderCombine.h"
#include "platform/animation/MeshFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"

#include <algorithm>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kCombinerType = "GameEngineMeshColliderCombine";
constexpr const char* kColliderType = "MeshCollider";

/// Whether `name` can stand as a file name in the meshes folder as it is: no folder parts, no
/// hidden or special names, nothing a file system reads differently.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c != 0x7f && ch != '/' && ch != '\\' && ch != ':';
  });
}

/// The level file's document, changed entry by entry the way its loader reads it back: an
/// object's entry is found by the names from its root down, and the n-th entry of a component
/// type changes the n-th component of that type. Entries for what a template placed are added
/// where the file has none yet (they change only what they set).
class SceneEdits {
 public:
  explicit SceneEdits(Json doc) : doc_(std::move(doc)) {}
  Json& doc() { return doc_; }

  /// The entry of `w`, made where missing; null (with `error`) when it cannot be found.
  Json* EntryOf(const Widget* w, std::string& path, std::string& error) {
    std::vector<const Widget*> chain;
    for (const Widget* at = w; at; at = at->transform().parent() ? at->transform().parent()->widget() : nullptr)
      chain.insert(chain.begin(), at);
    const auto& roots = chain.front()->scene()->roots();
    const auto rootAt = static_cast<std::size_t>(std::find(roots.begin(), roots.end(), chain.front()) - roots.begin());
    Json& objects = doc_["objects"];
    if (!objects.is_array() || rootAt >= objects.size()) {
      error = Format("\"{}\" is not an object of the level file", chain.front()->name);
      return nullptr;
    }
    Json* entry = &objects[rootAt];
    path = Format("/objects/{}", rootAt);
    // Below a placed template the file holds only what differs.
    bool placed = entry->contains("template");
    for (std::size_t i = 1; i < chain.size(); ++i) {
      entry = ChildEntry(*entry, *chain[i - 1], *chain[i], placed, path);
      if (!entry) {
        error = Format("\"{}\" has no entry in the level file", chain[i]->name);
        return nullptr;
      }
      placed = placed || entry->contains("template");
    }
    return entry;
  }

  /// The entry of the `index`-th component of `type` in an object's entry, made where missing.
  static Json& ComponentEntry(Json& entry, const std::string& type, int index, std::string& path) {
    Json& components = entry["components"];
    if (!components.is_array()) components = Json::array();
    int seen = 0;
    for (std::size_t j = 0; j < components.size(); ++j) {
      const Json& c = components[j];
      if (!c.is_object() || c.value("type", std::string()) != type || seen++ != index) continue;
      path += Format("/components/{}", j);
      return components[j];
    }
    // Entries that only name the type stand in for the components before it.
    for (; seen <= index; ++seen) components.push_back(Json{{"type", type}});
    path += Format("/components/{}", components.size() - 1);
    return components.back();
  }

 private:
  static Json* ChildEntry(Json& entry, const Widget& parent, const Widget& child, bool placed, std::string& path) {
    // The n-th object of a name is the n-th entry of that name.
    int rank = 0;
    for (const Transform* t : parent.transform().children()) {
      if (t->widget() == &child) break;
      if (t->widget()->name == child.name) ++rank;
    }
    Json& children = entry["children"];
    if (!children.is_array()) children = Json::array();
    int found = 0;
    for (std::size_t k = 0; k < children.size(); ++k) {
      Json& c = children[k];
      if (!c.is_object()) continue;
      const std::string name = c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>()
                                                                           : c.value("template", std::string());
      if (name != child.name) continue;
      if (found++ == rank) {
        path += Format("/children/{}", k);
        return &c;
      }
    }
    // A child a template made: entries with its name alone take its place and those before it.
    if (!placed) return nullptr;
    for (; found <= rank; ++found) children.push_back(Json{{"name", child.name}});
    path += Format("/children/{}", children.size() - 1);
    return &children.back();
  }

  Json doc_;
};

/// The path a reference in the level file uses for `w`, or empty when that path would find
/// another object (an earlier one of the same name).
std::string ReferencePath(const Widget* w) {
  std::vector<const Widget*> chain;
  for (const Widget* at = w; at; at = at->transform().parent() ? at->transform().parent()->widget() : nullptr)
    chain.insert(chain.begin(), at);
  std::string rest;
  for (std::size_t i = 1; i < chain.size(); ++i) rest += (rest.empty() ? "" : "/") + chain[i]->name;
  for (Widget* root : chain.front()->scene()->roots()) {
    if (root->name != chain.front()->name) continue;
    const Transform* t = rest.empty() ? &root->transform() : root->transform().Find(rest);
    if (!t || t->widget() != w) return {};
    return rest.empty() ? root->name : root->name + "/" + rest;
  }
  return {};
}

/// The headless engine the level is loaded into, with a data folder of its own.

/// The combiners of the loaded level, on active objects, in the order of the level's objects.
std::vector<GameEngineMeshColliderCombine*> Combiners() {
  std::vector<GameEngineMeshColliderCombine*> found;
  for (Widget* root : SceneManager::Get().activeScene()->roots())
    for (auto* c : root->GetComponentsInChildren<GameEngineMeshColliderCombine>()) found.push_back(c);
  return found;
}

template <typename T>
int IndexAmong(const Widget& w, const T* c) {
  const auto all = w.GetComponents<T>();
  return static_cast<int>(std::find(all.begin(), all.end(), c) - all.begin());
}

class LevelCombiner {
 public:
  LevelCombiner(const std::string& scene, const CombineOptions& options) {
    report_.level.file = scene;
    argument_ = ReadSceneArgument(scene, options.contentDirs);
  }

  CombineReport Run() {
    if (!argument_.problem.empty()) return Fail("", argument_.problem);
    if (data_.path().empty()) return Fail("", "no temporary folder to load the level in");
    LogCapture logged;
    std::unique_ptr<Engine> combine = MakeToolEngine(argument_.contentDirs, data_.path());
    Engine& engine = *combine;
    // 1. The level file, read for writing back, and loaded as the game loads it.
    auto file = engine.resources().FindAsset("scenes", argument_.name, {".json"});
    if (!file) return Fail("", Format("no scene named \"{}\" in the content folders", argument_.name));
    file_ = *file;
    report_.level.file = file_.string();
    try {
      std::string text;
      if (const ReadStatus read = Files::ReadTextBounded(file_, text, ParseLimits::maxDocumentBytes);
          read != ReadStatus::Ok)
        throw LoadError(report_.level.file, "", Files::Describe(read, ParseLimits::maxDocumentBytes));
      edits_.emplace(ParseJsonFile(text, report_.level.file));
    } catch (const LoadError& e) {
      return Fail(e.jsonPath, e.message);
    }
    if (std::string error = engine.scenes().LoadSceneNow(argument_.name); !error.empty()) return Fail("", error);
    // 2. Each combiner folds its colliders; the files are written only when all went well.
    const auto combiners = Combiners();
    if (combiners.empty())
      return Fail("/objects", Format("no {} in the level: place one on the object whose mesh colliders are to be "
                                     "combined (or set its searchRoot)",
                                     kCombinerType));
    std::vector<std::pair<fs::path, std::string>> meshFiles;
    std::set<std::string> meshNames;
    for (GameEngineMeshColliderCombine* c : combiners) {
      std::string at, error;
      if (!edits_->EntryOf(c->widget(), at, error)) return Fail("", error);
      if (!PlainFileName(c->meshName))
        return Fail(at, Format("meshName \"{}\" of the {} cannot name a file in the meshes folder (no folders, no "
                               "leading dot)",
                               c->meshName, kCombinerType));
      const std::string asset = argument_.name + "_" + c->meshName;
      if (!meshNames.insert(asset).second)
        return Fail(at, Format("two combiners of the level name their mesh \"{}\"", c->meshName));
      const bool hadCollider = c->GetComponent<MeshCollider>() != nullptr;
      c->CombineMeshes();
      MeshCollider* output = c->GetComponent<MeshCollider>();
      CombineSaving s;
      s.where = at;
      s.object = c->widget()->name;
      s.colliders = static_cast<int>(std::count_if(c->combinedGameOjects.begin(), c->combinedGameOjects.end(),
                                                   [](const auto& w) { return bool(w); }));
      s.trianglesBefore = static_cast<int>(output->sharedMesh->AllTriangles().size() / 3);
      s.verticesBefore = static_cast<int>(output->sharedMesh->vertices.size());
      if (s.trianglesBefore == 0)
        return Fail(at, Format("no mesh collider with triangles below \"{}\" to combine", s.object));
      c->MergeVertices();
      c->RemoveHiddenTrianglesFromInside();
      s.trianglesAfter = static_cast<int>(output->sharedMesh->AllTriangles().size() / 3);
      s.verticesAfter = static_cast<int>(output->sharedMesh->vertices.size());
      // 2b. The mesh file (normals are made again when it loads).
      Mesh stored = *output->sharedMesh;
      stored.normals.clear();
      const fs::path meshFile = file_.parent_path().parent_path() / "meshes" / (asset + ".json");
      s.meshFile = meshFile.string();
      meshFiles.emplace_back(meshFile, MeshFile::ToJson(stored).dump() + "\n");
      // 2c. The level file: the folded colliders no longer collide, the combiner lists them ...
      Json combined = Json::array();
      for (const Ref<Widget>& w : c->combinedGameOjects) {
        if (!w) {
          combined.push_back(nullptr);
          continue;
        }
        if (!DisableFolded(*w, output)) return report_;
        const std::string ref = ReferencePath(w.Get());
        if (ref.empty())
          Note(at, Format("\"{}\" has a name that a reference cannot tell apart from another object's; its entry in "
                          "combinedGameOjects stays empty",
                          w->name));
        combined.push_back(ref.empty() ? Json(nullptr) : Json{{"ref", ref}});
      }
      // ... and the combined collider names the mesh and collides. (Entries are looked up
      // again: adding entries above may have moved them.)
      std::string path;
      Json* entry = edits_->EntryOf(c->widget(), path, error);
      if (!entry) return Fail("", error);
      SceneEdits::ComponentEntry(*entry, kCombinerType, IndexAmong(*c->widget(), c), path)["combinedGameOjects"] =
          std::move(combined);
      Json& out = SceneEdits::ComponentEntry(*entry, kColliderType, IndexAmong(*c->widget(), output), path);
      out["sharedMesh"] = asset;
      if (out.contains("enabled")) out["enabled"] = true;
      if (!hadCollider && c->material) out["sharedMaterial"] = c->material->name;
      report_.savings.push_back(std::move(s));
    }
    NoteLogged(logged);
    // 3. The files, the meshes first: the level file names them.
    for (const auto& [meshFile, text] : meshFiles) {
      Files::CreateFolders(meshFile.parent_path());
      if (!Files::WriteAtomically(meshFile, text)) return Fail("", Format("{} cannot be written", meshFile.string()));
    }
    if (!Files::WriteAtomically(file_, edits_->doc().dump(2) + "\n"))
      return Fail("", Format("{} cannot be written; it is left as it was", report_.level.file));
    report_.written = true;
    return report_;
  }

 private:
  CombineReport Fail(const std::string& where, const std::string& message) {
    report_.level.findings.push_back({LevelFinding::Severity::Error, report_.level.file, where, message});
    return report_;
  }
  void Note(const std::string& where, const std::string& message) {
    report_.level.findings.push_back({LevelFinding::Severity::Note, report_.level.file, where, message});
  }

  /// Each error and warning logged, once, as a note about the level.
  void NoteLogged(const LogCapture& logged) {
    std::set<std::string> seen;
    for (const LogEntry& e : logged.Entries())
      if (e.level != LogLevel::Info && seen.insert(e.message).second)
        Note("", Format("the game logs {}: {}", e.level == LogLevel::Error ? "an error" : "a warning", e.message));
  }

  /// Writes the folded collider of `w` (its first mesh collider that is not `output`) as
  /// disabled; false (with the error) when its entry cannot be found.
  bool DisableFolded(const Widget& w, const MeshCollider* output) {
    const MeshCollider* folded = nullptr;
    for (const MeshCollider* m : w.GetComponents<MeshCollider>())
      if (m != output) {
        folded = m;
        break;
      }
    if (!folded) return true;
    std::string path, error;
    Json* entry = edits_->EntryOf(&w, path, error);
    if (!entry) {
      Fail("", error);
      return false;
    }
    SceneEdits::ComponentEntry(*entry, kColliderType, IndexAmong(w, folded), path)["enabled"] = false;
    return true;
  }

  SceneArgument argument_;
  CombineReport report_;
  TemporaryFolder data_;
  fs::path file_;
  std::optional<SceneEdits> edits_;
};

}  // namespace

std::string CombineSaving::Line() const {
  return Format(
      "{} (\"{}\"): combined {} mesh colliders: triangles {} -> {} ({}% fewer), vertices {} -> {} ({}% "
      "fewer); collider mesh {}",
      where, object, colliders, trianglesBefore, trianglesAfter,
      GameEngineMeshColliderCombine::PercentSaved(trianglesBefore, trianglesAfter), verticesBefore, verticesAfter,
      GameEngineMeshColliderCombine::PercentSaved(verticesBefore, verticesAfter), meshFile);
}

CombineReport CombineLevel(const std::string& scene, const CombineOptions& options) {
  Log::SetConsoleEnabled(options.verbose);
  return LevelCombiner(scene, options).Run();
}
