/*
 * Turns the active scene into a description of one frame and draws it with OpenGL when there is a
 * window. A build goes light first, then one view per camera, then the shadow projection, then the
 * overlay; the views read the light, and the projection reads the casters that the first view
 * collected. Without a window Render only marks the frame stale, and frame() builds it on demand.
 * A capture is requested ahead and served right after the next draw.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/files/Paths.h"
#include "platform/input/Input.h"
#include "platform/os/Window.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/PictureFile.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

RenderSystem* gRender = nullptr;

// Exists only for its initializer, which registers the system during static initialization.
[[maybe_unused]] const int kRenderSystem =
    RegisterEngineSystem("render", 900, [](Engine& e) { return std::make_unique<RenderSystem>(e); });

/// The six planes of a view-projection matrix (inside: dot(plane.xyz, p) + plane.w >= 0).
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4& m) {
    // glm stores columns, so the transpose makes t[i] row i. The clip rule -w <= x then reads
    // dot(t[3] + t[0], p) >= 0, and the other five planes follow in the same way.
    Matrix4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  bool Sees(const Bounds& b) const {
    for (const Vector4& p : planes) {
      Vector3 n(p);
      // The reach of the box along the normal. With n = (1, 0, 0), w = 0 and extents.x = 2, a
      // centre at x = -3 gives -1 and is out, while x = -1 gives 1 and stays. The planes need no
      // normalizing, since only the sign counts.
      float r = glm::dot(glm::abs(n), b.extents);
      if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    return true;
  }
};

std::uint64_t SortKey(const DrawItem& d) {
  // Material, then mesh: runs of the same pair draw as one instanced call (skinned figures
  // of one mesh too, so those drawn with a low-detail mesh gather in their own run).
  const std::uint64_t mat = d.material ? d.material->uid() & 0xFFFFFF : 0;
  // Bit 23 marks replaced vertices; mesh ids are cut to 23 bits so that they cannot set it.
  const std::uint64_t mesh = d.vertices ? (1ull << 23) : (d.mesh->uid() & 0x7FFFFF);
  // Material from bit 40, mesh from bit 16, sub-mesh in the low 16 bits.
  return (mat << 40) | (mesh << 16) | static_cast<std::uint64_t>(d.subMesh & 0xFFFF);
}

}  // namespace

Color CapturedImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // y counts from the bottom but rows are stored from the top: at height 100, y = 0 reads row 99.
  const size_t row = static_cast<size_t>(height - 1 - y);
  const std::uint8_t* p = &rgba[(row * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
  gRender = this;
  for (const char* n : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"})
    engine.resources().Add(typeid(Mesh), Primitives::Named(n));
}

RenderSystem::~RenderSystem() {
  // The window joined the engine after this system, so it is torn down after it.
  if (gl_ && window_) window_->MakeCurrent();
  // Released here, while the window's context is current, because GL objects can only be deleted
  // in their context.
  gl_.reset();
  // A system created later may have taken the pointer over, and then it must stay.
  if (gRender == this) gRender = nullptr;
}

RenderSystem* RenderSystem::Get() { return gRender; }

int RenderSystem::drawCalls() const { return gl_ ? gl_->drawCalls() : 0; }

std::string RenderSystem::glVersion() const { return gl_ ? gl_->version() : std::string(); }

void RenderSystem::SceneLoaded(Scene& scene) { RenderSettings::Current().Read(scene.settings); }

// The list does not own its sources: one must be removed before it is destroyed. Adding it twice
// keeps a single entry.
void RenderSystem::AddOverlaySource(OverlaySource* s) {
  if (std::find(overlays_.begin(), overlays_.end(), s) == overlays_.end()) overlays_.push_back(s);
}
void RenderSystem::RemoveOverlaySource(OverlaySource* s) { std::erase(overlays_, s); }

bool RenderSystem::RequestCapture() {
  // Before the first Render there is no GL renderer yet, but a window is enough to accept the
  // request.
  if (!gl_ && (glFailed_ || !engine_.GetSystem<GameWindow>())) {
    Log::Warning("RenderSystem: no OpenGL in this run, nothing to capture");
    return false;
  }
  captureRequested_ = true;
  return true;
}

// True means the request was accepted; the file is written by a later Render.
bool RenderSystem::SaveScreenshot(const std::filesystem::path& file) {
  if (!RequestCapture()) return false;
  pendingScreenshot_ = file;
  return true;
}

std::filesystem::path RenderSystem::NextScreenshotPath() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::filesystem::path dir = Paths::PersistentData();
  // Two shots within one second get the endings -1 and -2. If the check itself fails, `exists`
  // returns false and the loop ends.
  for (int n = 1;; ++n) {
    auto p = dir / ("screenshot-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return p;
  }
}

void RenderSystem::ApplyQuality() {
  const QualitySettings& q = QualitySettings::Current();
  if (window_ && q.vSyncCount != appliedVSync_) {
    window_->SetSwapInterval(q.vSyncCount);
    appliedVSync_ = q.vSyncCount;
  }
}

// Fills one camera's draw lists and, when `collectCasters` is set, the frame's shadow casters.
void RenderSystem::BuildView(Camera* cam, CameraView& view, bool collectCasters) {
  view.camera = cam;
  view.view = cam->worldToCameraMatrix();
  view.projection = cam->projectionMatrix();
  view.viewProjection = view.projection * view.view;
  view.position = cam->transform()->position();
  view.clearFlags = cam->clearFlags;
  view.background = cam->backgroundColor;
  view.opaque.clear();
  view.transparent.clear();
  const Frustum frustum(view.viewProjection);
  const float shadowDistance = frame_.quality.shadowDistance;

  for (Renderer* r : Renderer::All()) {
    if (!r) continue;  // disabled during this pass
    if (!r->enabled() || !r->widget()->activeInHierarchy()) continue;
    // The mask keeps the shift within 0..31; layer 3 tests the bit of value 8.
    if (!(cam->cullingMask & (1 << (r->widget()->layer & 31)))) continue;
    // Comes before the geometry and bounds are read, so a renderer that depends on the camera can
    // prepare them.
    r->WillRender(*cam);
    RenderGeometry g;
    if (!r->GetGeometry(g) || !g.mesh || g.mesh->subMeshes.empty()) continue;
    const Bounds b = r->bounds();
    const bool seen = frustum.Sees(b);
    // Something out of view can still throw a shadow into it. The length of the extents serves as
    // radius: at distance 65 with radius 7 the nearest point is 58 away, within a shadow distance
    // of 60.
    const bool casts = collectCasters && r->castShadows && frame_.light.shadows &&
                       glm::length(b.center - view.position) - glm::length(b.extents) < shadowDistance;
    if (!seen && !casts) {
      ++frame_.culled;
      continue;
    }
    // Only ever set here, so after all views it tells whether at least one camera sees the
    // renderer.
    if (seen) r->visible_ = true;
    DrawItem d;
    d.renderer = r;
    d.mesh = g.mesh;
    d.vertices = g.vertices;
    d.normals = g.normals;
    d.deformVersion = g.deformVersion;
    d.skin = g.skin;
    // World-space vertices are already in place; the object's matrix would move them a second
    // time.
    d.model = g.worldSpace ? Matrix4(1.0f) : r->transform()->localToWorldMatrix();
    d.distance = glm::length(b.center - view.position);
    d.receiveShadows = r->receiveShadows;
    d.sortingOrder = r->sortingOrder;
    const int subs = g.mesh->subMeshCount();
    for (int s = 0; s < subs; ++s) {
      if (g.mesh->subMeshes[static_cast<size_t>(s)].empty()) continue;
      const auto& mats = r->sharedMaterials;
      // Sub-meshes beyond the list share the last material: with two materials, sub-mesh 3 uses
      // index 1.
      const Material* m =
          mats.empty() ? nullptr : mats[static_cast<size_t>(std::min<int>(s, static_cast<int>(mats.size()) - 1))].get();
      if (!m) m = Material::Default().get();
      d.subMesh = s;
      d.material = m;
      if (seen) (m->transparent ? view.transparent : view.opaque).push_back(d);
      if (casts && !m->transparent) {
        frame_.shadowCasters.push_back(d);
        const Mesh* coarse = g.shadowMesh;
        // The item keeps its sub-mesh index, so the coarse mesh may stand in only when its
        // sub-meshes match in number and this one has triangles.
        if (coarse && coarse->subMeshCount() == subs && !coarse->subMeshes[static_cast<size_t>(s)].empty())
          frame_.shadowCasters.back().mesh = coarse;
      }
    }
  }
  std::sort(view.opaque.begin(), view.opaque.end(),
            [](const DrawItem& a, const DrawItem& b) { return SortKey(a) < SortKey(b); });
  // Far before near within a queue, so blending sees what lies behind; sortingOrder decides only
  // at equal distance, and full ties keep the renderers' order.
  std::stable_sort(view.transparent.begin(), view.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    int qa = a.material->renderQueue, qb = b.material->renderQueue;
    if (qa != qb) return qa < qb;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.sortingOrder < b.sortingOrder;
  });
}

void RenderSystem::BuildShadowView(const CameraView& main) {
  // An orthographic view along the light that holds every caster near the camera; with
  // StableFit its centre moves in whole texels so the shadows do not shimmer.
  FrameLight& l = frame_.light;
  if (frame_.shadowCasters.empty()) {
    l.shadows = false;
    return;
  }
  // An up vector parallel to the light would make the look-at matrix degenerate, so a nearly
  // vertical light uses z.
  Vector3 up = std::fabs(l.direction.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  Matrix4 lightView = glm::lookAtLH(Vector3(0), l.direction, up);
  Vector3 lo(1e30f), hi(-1e30f);
  for (const DrawItem& d : frame_.shadowCasters) {
    Bounds b = d.renderer->bounds();
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the signs: i = 5 (binary 101) is the corner +x, -y, +z.
      Vector3 c = b.center + b.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      Vector3 p = Vector3(lightView * Vector4(c, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Receivers within the shadow distance around the camera bound the x/y extent.
  const float dist = frame_.quality.shadowDistance;
  Vector3 cam = Vector3(lightView * Vector4(main.position, 1));
  // With the camera at x = 0 and a distance of 60, casters from -200 to 10 leave -60 to 10. Depth
  // is not cut, so casters far up the light still count.
  lo.x = std::max(lo.x, cam.x - dist);
  lo.y = std::max(lo.y, cam.y - dist);
  hi.x = std::min(hi.x, cam.x + dist);
  hi.y = std::min(hi.y, cam.y + dist);
  // No caster reaches the area around the camera, and an empty box would give no usable
  // projection.
  if (hi.x <= lo.x || hi.y <= lo.y) {
    l.shadows = false;
    return;
  }
  if (frame_.quality.shadowProjection == ShadowProjection::StableFit) {
    const float size = static_cast<float>(frame_.quality.shadowMapSize());
    // Rounding up to whole units keeps the texel size steady while the casters move a little: 37.4
    // and 37.9 both give 38.
    const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y));
    const float texel = extent / size;
    Vector2 c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    c = glm::floor(c / texel) * texel;
    lo.x = c.x - extent * 0.5f;
    hi.x = c.x + extent * 0.5f;
    lo.y = c.y - extent * 0.5f;
    hi.y = c.y + extent * 0.5f;
  }
  Matrix4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z - 1.0f, hi.z + 1.0f);
  l.shadowViewProjection = proj * lightView;
}

const RenderFrame& RenderSystem::frame() {
  if (frameStale_) BuildFrame();
  return frame_;
}

void RenderSystem::BuildFrame() {
  // Cleared before building, so a call to frame() from inside the build returns instead of
  // starting another.
  frameStale_ = false;
  frame_.width = Screen::width();
  frame_.height = Screen::height();
  frame_.settings = RenderSettings::Current();
  frame_.quality = QualitySettings::Current();
  frame_.culled = 0;
  frame_.shadowCasters.clear();
  // Has to happen before the views, which only turn the flag on.
  for (Renderer* r : Renderer::All())
    if (r) r->visible_ = false;

  // The light.
  FrameLight& l = frame_.light;
  l = FrameLight{};
  if (Light* sun = Light::Sun(); sun && sun->widget()->activeInHierarchy()) {
    l.present = true;
    l.direction = glm::normalize(sun->transform()->forward());
    l.color = sun->color;
    l.intensity = sun->intensity;
    l.shadows = sun->shadows != LightShadows::None && frame_.quality.shadows != ShadowQuality::Disable;
    // Soft shadows need both sides to agree: under HardOnly a soft light still casts, but with
    // hard edges.
    l.softShadows = sun->shadows == LightShadows::Soft && frame_.quality.shadows == ShadowQuality::All;
    l.shadowStrength = Math::Clamp01(sun->shadowStrength);
    l.shadowBias = sun->shadowBias;
  }

  // Cameras by depth.
  cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  std::erase_if(cameras_, [](Camera* c) { return !c->enabled() || !c->widget()->activeInHierarchy(); });
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  frame_.views.resize(cameras_.size());
  // Only the camera of lowest depth collects casters, so the shadow area follows that one and no
  // caster is listed once per camera.
  for (size_t i = 0; i < cameras_.size(); ++i) BuildView(cameras_[i], frame_.views[i], i == 0);
  if (l.shadows && !frame_.views.empty())
    BuildShadowView(frame_.views.front());
  else
    l.shadows = false;

  frame_.overlay.clear();
  for (OverlaySource* s : overlays_) s->AppendOverlay(frame_.overlay);
}

void RenderSystem::Render() {
  if (Input::GetKeyDown("f12") && engine_.GetSystem<GameWindow>()) {
    auto path = NextScreenshotPath();
    if (SaveScreenshot(path)) Log::Info("RenderSystem: screenshot {}", path.string());
  }
  GameWindow* w = engine_.GetSystem<GameWindow>();
  // A window that has just gone leaves `window_` set; that case goes on, so its GL renderer is
  // dropped below.
  if (!w && !window_) {
    // Headless: nothing draws the frame; it is built when somebody reads it.
    frameStale_ = true;
    captureRequested_ = false;
    return;
  }
  BuildFrame();

  // The GL renderer belongs to the old window's context. Clearing the failure flag gives a new
  // window its own attempt, and -1 makes the sync count be applied again.
  if (w != window_) {
    gl_.reset();
    window_ = w;
    glFailed_ = false;
    appliedVSync_ = -1;
  }
  if (window_ && !gl_ && !glFailed_) {
    window_->MakeCurrent();
    std::string error;
    gl_ = GLRenderer::Create(error);
    if (!gl_) {
      // Keeps later frames from retrying and logging the same error.
      glFailed_ = true;
      Log::Error("RenderSystem: OpenGL renderer failed, drawing nothing: {}", error);
    }
  }
  if (!gl_) {
    captureRequested_ = false;
    return;
  }
  ApplyQuality();
  gl_->Draw(frame_, window_->drawableWidth(), window_->drawableHeight());
  if (captureRequested_) {
    captureRequested_ = false;
    gl_->ReadPixels(window_->drawableWidth(), window_->drawableHeight(), capture_.rgba);
    capture_.width = window_->drawableWidth();
    capture_.height = window_->drawableHeight();
    if (!pendingScreenshot_.empty()) {
      if (!PictureFile::SavePng(pendingScreenshot_, capture_.width, capture_.height, capture_.rgba))
        Log::Error("RenderSystem: cannot write the screenshot {}", pendingScreenshot_.string());
      // Left set, the path would make a later plain capture write this file again.
      pendingScreenshot_.clear();
    }
  }
}
