#include "tools/AmbientOcclusionBaker.h"

#include "framework/services/GameEngineVertexAmbientOcclusionMesh.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "tools/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// How far a ray starts above its vertex, so it does not meet the vertex's own faces.
constexpr float kRayStart = 1e-3f;
/// A scene line longer than this is broken up when the file is written back.
constexpr std::size_t kLineWidth = 110;

/// A folder of its own below the system's temporary folder (the engine's data folder).
class BakeFolder {
 public:
  BakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "critters-bake-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BakeFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  BakeFolder(const BakeFolder&) = delete;
  BakeFolder& operator=(const BakeFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// One triangle of the level in world space.
struct Triangle {
  Vector3 a, edge1, edge2;
};

/// The triangles of one object, with their world bounds (to skip it for rays that pass by).
struct Occluder {
  Vector3 min{0}, max{0};
  std::vector<Triangle> triangles;
};

/// A mesh to colour: its object, and its vertices and normals in world space.
struct Target {
  Widget* widget = nullptr;
  std::vector<Vector3> points, normals;
};

bool IsExcluded(const Widget* w) {
  for (const Widget* at = w; at; at = at->transform().parent() ? at->transform().parent()->widget() : nullptr)
    if (at->GetComponent<GameEngineVertexAmbientOcclusionExclude>()) return true;
  return false;
}

bool AllTransparent(const Renderer& r) {
  if (r.sharedMaterials.empty()) return false;
  return std::all_of(r.sharedMaterials.begin(), r.sharedMaterials.end(),
                     [](const std::shared_ptr<Material>& m) { return m && m->transparent; });
}

/// A fixed set of directions over the hemisphere around +z, denser towards the pole (cosine
/// weighted, so every ray counts alike): Hammersley points mapped onto the disc and lifted.
std::vector<Vector3> HemisphereDirections(int count) {
  std::vector<Vector3> dirs;
  for (int i = 0; i < count; ++i) {
    const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    // The bits of i mirrored behind the binary point.
    unsigned bits = static_cast<unsigned>(i), mirrored = 0;
    for (int b = 0; b < 32; ++b, bits >>= 1) mirrored = (mirrored << 1) | (bits & 1u);
    const float v = static_cast<float>(mirrored) / 4294967296.0f;
    const float r = std::sqrt(u), phi = 2 * std::numbers::pi_v<float> * v;
    dirs.emplace_back(r * std::cos(phi), r * std::sin(phi), std::sqrt(std::max(0.0f, 1 - u)));
  }
  return dirs;
}

/// Whether the segment from `o` along `d` (unit) for `length` meets the box.
bool SegmentMeetsBox(const Vector3& o, const Vector3& d, float length, const Vector3& lo, const Vector3& hi) {
  float t0 = 0, t1 = length;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) {
      if (o[k] < lo[k] || o[k] > hi[k]) return false;
      continue;
    }
    float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

/// Whether the ray meets the triangle (either face) within `length`.
bool RayMeetsTriangle(const Vector3& o, const Vector3& d, float length, const Triangle& tri) {
  const Vector3 p = glm::cross(d, tri.edge2);
  const float det = glm::dot(tri.edge1, p);
  if (std::abs(det) < 1e-12f) return false;
  const float inv = 1 / det;
  const Vector3 s = o - tri.a;
  const float u = glm::dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const Vector3 q = glm::cross(s, tri.edge1);
  const float v = glm::dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  const float t = glm::dot(tri.edge2, q) * inv;
  return t > 0 && t <= length;
}

std::string Hex(float grey) {
  const int g = static_cast<int>(std::lround(std::clamp(grey, 0.0f, 1.0f) * 255));
  return Format("#{:02x}{:02x}{:02x}", g, g, g);
}

/// One line, with a blank after each comma and colon, as level files are written by hand.
std::string Flat(const OrderedJson& j) {
  if (!j.is_structured()) return j.dump();
  std::string out = j.is_object() ? "{" : "[";
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!first) out += ", ";
    first = false;
    if (j.is_object()) out += OrderedJson(it.key()).dump() + ": ";
    out += Flat(*it);
  }
  return out + (j.is_object() ? "}" : "]");
}

/// The file's text: short values on one line, longer objects and arrays broken up, arrays
/// of plain values (numbers, colours) filled into lines.
std::string Pretty(const OrderedJson& j, std::size_t indent) {
  std::string flat = Flat(j);
  if (flat.size() + indent <= kLineWidth || j.empty() || !j.is_structured()) return flat;
  const std::string pad(indent + 2, ' ');
  std::string out;
  if (j.is_object()) {
    out = "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += pad + OrderedJson(it.key()).dump() + ": " + Pretty(it.value(), indent + 2);
    }
    return out + "\n" + std::string(indent, ' ') + "}";
  }
  const bool plain = std::none_of(j.begin(), j.end(), [](const OrderedJson& e) { return e.is_structured(); });
  if (plain) {
    out = "[";
    std::size_t column = indent + 1;
    bool first = true;
    for (const OrderedJson& e : j) {
      const std::string item = Flat(e);
      if (!first) {
        out += ",";
        if (column + item.size() + 2 > kLineWidth) {
          out += "\n" + std::string(indent + 1, ' ');
          column = indent + 1;
        } else {
          out += " ";
          column += 2;
        }
      }
      first = false;
      out += item;
      column += item.size();
    }
    return out + "]";
  }
  out = "[\n";
  bool first = true;
  for (const OrderedJson& e : j) {
    if (!first) out += ",\n";
    first = false;
    out += pad + Pretty(e, indent + 2);
  }
  return out + "\n" + std::string(indent, ' ') + "]";
}

/// The name an entry gives its object: its own, or its template's.
std::string EntryName(const OrderedJson& e) {
  if (e.contains("name") && e["name"].is_string()) return e["name"].get<std::string>();
  return e.contains("template") && e["template"].is_string() ? e["template"].get<std::string>() : std::string();
}

class Baker {
 public:
  Baker(const std::string& scene, const AmbientOcclusionBakeOptions& options) : options_(options) {
    report_.file = scene;
  }

  AmbientOcclusionBakeReport Run() {
    // 1. Which file, with which content folders.
    std::vector<std::string> contentDirs = options_.contentDirs;
    std::string name = report_.file;
    const fs::path arg(report_.file);
    if (arg.extension() == ".json") {
      if (arg.parent_path().filename() != "scenes")
        return Fail("a level file must stand in a \"scenes\" folder of a content folder");
      name = arg.stem().string();
      const fs::path folder = arg.parent_path().parent_path();
      contentDirs.insert(contentDirs.begin(), folder.empty() ? "." : folder.string());
    }
    if (folder_.path().empty()) return Fail("no temporary folder for the bake");
    std::unique_ptr<Engine> tool = MakeToolEngine(contentDirs, folder_.path());
    Engine& engine = *tool;
    auto file = engine.resources().FindAsset("scenes", name, {".json"});
    if (!file) return Fail(Format("no scene named \"{}\" in the content folders", name));
    report_.file = file->string();

    // 2. The scene as the game builds it (not running), and the document to write back.
    std::string text;
    if (const ReadStatus read = Files::ReadTextBounded(*file, text, ParseLimits::maxDocumentBytes);
        read != ReadStatus::Ok)
      return Fail(Files::Describe(read, ParseLimits::maxDocumentBytes));
    Scene scene("bake", -1, false);
    try {
      BuildSceneObjects(ParseJsonFile(text, report_.file), report_.file, scene);
      doc_ = OrderedJson::parse(text);
    } catch (const LoadError& e) {
      return Fail(Format("{}{}{}", e.jsonPath, e.jsonPath.empty() ? "" : ": ", e.message));
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    if (!doc_.contains("objects") || !doc_["objects"].is_array() || doc_["objects"].size() != scene.roots().size())
      return Fail("the scene's objects do not match its file");

    // 3. Settings: the scene's own, then the command line's.
    for (Widget* root : scene.roots())
      if (auto* s = root->GetComponentInChildren<GameEngineVertexAmbientOcclusion>()) {
        report_.settings = s->ambientOcclusion;
        break;
      }
    if (options_.rays) report_.settings.rays = *options_.rays;
    if (options_.distance) report_.settings.distance = *options_.distance;
    if (options_.intensity) report_.settings.intensity = *options_.intensity;
    const auto& st = report_.settings;
    if (st.rays < 1 || st.rays > 4096) return Fail(Format("rays must be 1 to 4096, found {}", st.rays));
    if (!(st.distance > 0)) return Fail(Format("distance must be more than 0, found {}", st.distance));
    if (!(st.intensity >= 0 && st.intensity <= 1))
      return Fail(Format("intensity must be 0 to 1, found {}", st.intensity));

    // 4. The meshes: what is coloured and what shadows.
    Collect(scene);
    // 5. Colours per vertex, written into the document.
    const std::vector<Vector3> dirs = HemisphereDirections(st.rays);
    double sum = 0;
    for (const Target& t : targets_) {
      OrderedJson* entry = EntryOf(scene, t.widget);
      if (!entry) continue;
      OrderedJson colors = OrderedJson::array();
      for (std::size_t i = 0; i < t.points.size(); ++i) {
        const float grey = 1 - st.intensity * Occlusion(t.points[i], t.normals[i], dirs);
        report_.darkest = std::min(report_.darkest, grey);
        sum += grey;
        colors.push_back(Hex(grey));
      }
      SetColors(*entry, std::move(colors));
      ++report_.objects;
      report_.vertices += static_cast<int>(t.points.size());
    }
    if (report_.vertices > 0) report_.mean = static_cast<float>(sum / report_.vertices);

    // 6. Back into the file, in one step.
    if (!Files::WriteAtomically(*file, Pretty(doc_, 0) + "\n")) return Fail(Format("could not write {}", report_.file));
    return report_;
  }

 private:
  AmbientOcclusionBakeReport Fail(std::string why) {
    report_.error = std::move(why);
    return report_;
  }

  void Collect(Scene& scene) {
    for (Widget* root : scene.roots())
      for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
        MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!r->enabled() || !filter || !filter->sharedMesh || IsExcluded(r->widget()) || AllTransparent(*r)) continue;
        // A mesh already baked shows its copy only when running; the original is baked.
        const Mesh& mesh = *filter->sharedMesh;
        if (mesh.vertices.empty()) continue;
        const Matrix4& m = r->transform()->localToWorldMatrix();
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
        Mesh withNormals;
        const std::vector<Vector3>* normals = &mesh.normals;
        if (mesh.normals.size() != mesh.vertices.size()) {
          withNormals = mesh;
          withNormals.RecalculateNormals();
          normals = &withNormals.normals;
        }
        Target t;
        t.widget = r->widget();
        Occluder o;
        o.min = Vector3(std::numeric_limits<float>::max());
        o.max = Vector3(std::numeric_limits<float>::lowest());
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
          const Vector3 p = Vector3(m * Vector4(mesh.vertices[i], 1));
          Vector3 n = normalMatrix * (*normals)[i];
          const float len = glm::length(n);
          n = len > 0 ? n / len : Vector3(0, 1, 0);
          t.points.push_back(p);
          t.normals.push_back(n);
          o.min = glm::min(o.min, p);
          o.max = glm::max(o.max, p);
        }
        const std::vector<std::uint32_t> tris = mesh.AllTriangles();
        for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
          const Vector3 a = t.points[tris[k]], b = t.points[tris[k + 1]], c = t.points[tris[k + 2]];
          o.triangles.push_back({a, b - a, c - a});
        }
        occluders_.push_back(std::move(o));
        targets_.push_back(std::move(t));
      }
  }

  /// The share of rays from `p` over the hemisphere of `n` that meet geometry.
  float Occlusion(const Vector3& p, const Vector3& n, const std::vector<Vector3>& dirs) {
    const float reach = report_.settings.distance;
    // Only objects within reach can shadow this vertex.
    near_.clear();
    for (const Occluder& o : occluders_) {
      const Vector3 closest = glm::clamp(p, o.min, o.max);
      if (glm::length(closest - p) <= reach + kRayStart) near_.push_back(&o);
    }
    if (near_.empty()) return 0;
    const Vector3 helper = std::abs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 tangent = glm::normalize(glm::cross(helper, n));
    const Vector3 bitangent = glm::cross(n, tangent);
    const Vector3 origin = p + n * kRayStart;
    int hits = 0;
    for (const Vector3& d : dirs) {
      const Vector3 dir = glm::normalize(tangent * d.x + bitangent * d.y + n * d.z);
      bool hit = false;
      for (const Occluder* o : near_) {
        if (!SegmentMeetsBox(origin, dir, reach, o->min, o->max)) continue;
        for (const Triangle& tri : o->triangles)
          if (RayMeetsTriangle(origin, dir, reach, tri)) {
            hit = true;
            break;
          }
        if (hit) break;
      }
      hits += hit;
    }
    return static_cast<float>(hits) / static_cast<float>(dirs.size());
  }

  /// The entry of `w` in the document, made for an object that comes from a template; none
  /// (with a note) when the file cannot name it apart from a sibling.
  OrderedJson* EntryOf(Scene& scene, const Widget* w) {
    std::vector<const Widget*> chain;
    for (const Widget* at = w; at; at = at->transform().parent() ? at->transform().parent()->widget() : nullptr)
      chain.insert(chain.begin(), at);
    const auto& roots = scene.roots();
    const auto rootAt = static_cast<std::size_t>(std::find(roots.begin(), roots.end(), chain.front()) - roots.begin());
    OrderedJson* entry = &doc_["objects"][rootAt];
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const Widget& parent = *chain[i - 1];
      const std::string& childName = chain[i]->name;
      int same = 0;
      for (const Transform* t : parent.transform().children()) same += t->widget()->name == childName;
      if (same != 1 || childName.empty()) {
        report_.notes.push_back(
            Format("{}: left out: more than one object named \"{}\" under \"{}\"", w->name, childName, parent.name));
        return nullptr;
      }
      OrderedJson& children = (*entry)["children"];
      if (!children.is_array()) children = OrderedJson::array();
      OrderedJson* found = nullptr;
      for (OrderedJson& c : children)
        if (c.is_object() && EntryName(c) == childName) found = &c;
      if (!found) {
        // A child of the template the object was placed from: an entry with its name changes it.
        children.push_back({{"name", childName}});
        found = &children.back();
      }
      entry = found;
    }
    return entry;
  }

  static void SetColors(OrderedJson& entry, OrderedJson colors) {
    OrderedJson& components = entry["components"];
    if (!components.is_array()) components = OrderedJson::array();
    for (OrderedJson& c : components)
      if (c.is_object() && c.value("type", std::string()) == "GameEngineVertexAmbientOcclusionMesh") {
        c["colors"] = std::move(colors);
        return;
      }
    components.push_back({{"type", "GameEngineVertexAmbientOcclusionMesh"}, {"colors", std::move(colors)}});
  }

  AmbientOcclusionBakeOptions options_;
  AmbientOcclusionBakeReport report_;
  BakeFolder folder_;
  OrderedJson doc_;
  std::vector<Occluder> occluders_;
  std::vector<Target> targets_;
  std::vector<const Occluder*> near_;
};

}  // namespace

AmbientOcclusionBakeReport BakeAmbientOcclusion(const std::string& scene, const AmbientOcclusionBakeOptions& options) {
  return Baker(scene, options).Run();
}
