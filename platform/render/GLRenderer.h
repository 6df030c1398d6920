#pragma once
// The OpenGL 3.3 core back end: draws a RenderFrame into the current context. Uploaded meshes
// and textures are cached by their unique id and re-uploaded only when their version changes;
// runs of the same mesh and material draw as one instanced call, skinned meshes too (each
// instance finds its bone matrices in a uniform block). Entries not used for a few
// seconds of frames are freed. Works only while the window's context is current.

#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GLRenderer {
 public:
  /// Compiles the shaders; null with `error` set when the context cannot run them.
  static std::unique_ptr<GLRenderer> Create(std::string& error);
  ~GLRenderer();

  void Draw(const RenderFrame& frame, int drawableWidth, int drawableHeight);
  /// Reads the default framebuffer as RGBA, top row first.
  void ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba);
  const std::string& version() const { return version_; }
  /// Draw calls of the last frame (for the benchmark and tests).
  int drawCalls() const { return drawCalls_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vboA = 0, vboB = 0, ibo = 0, vboSkin = 0;
    std::uint64_t version = ~0ull, deformVersion = ~0ull;
    std::vector<std::uint32_t> subOffset, subCount;
    size_t vertexCount = 0;
    /// Bone matrices a skinned instance of this mesh needs (one past its highest bone).
    size_t boneSlots = 0;
    /// The program kind that skins it: 0 none (no bone weights), 1, 2 or 3 for vertices that
    /// follow at most one, two or four bones.
    int skinKind = 0;
    std::uint64_t lastUsed = 0;
  };
  /// What each instance of a list hands the shaders.
  struct Instance {
    Matrix4 model{1.0f};
    /// Its first bone matrix in the bone block (skinned instances).
    std::int32_t boneBase = 0;
    std::int32_t pad[3] = {0, 0, 0};
  };
  /// Items first .. first + count - 1 of a list, drawn as one instanced call.
  struct Run {
    size_t first = 0, count = 0;
    GpuMesh* mesh = nullptr;
    /// The mesh's skin kind when its instances are skinned, else 0.
    int skin = 0;
    /// The bone buffer segment its instances read (-1: none).
    int segment = -1;
  };
  struct BoneSegment {
    size_t first = 0, count = 0;
  };
  struct GpuTexture {
    unsigned id = 0;
    std::uint64_t version = ~0ull;
    int wrap = -1, filter = -1;
    std::uint64_t lastUsed = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    bool texture = false;
  };

  GLRenderer() = default;
  bool Init(std::string& error);
  GpuMesh* Upload(const DrawItem& d);
  unsigned Bind(const Texture* t, int unit);
  void EnsureTarget(Target& t, int w, int h, int samples, bool colorTexture);
  void FreeTarget(Target& t);
  void EnsureShadowMap(int size);
  void DrawShadows(const RenderFrame& f);
  void DrawView(const RenderFrame& f, const CameraView& v);
  void DrawSky(const RenderFrame& f, const CameraView& v);
  void DrawItems(const RenderFrame& f, const std::vector<DrawItem>& items);
  static bool SameRun(const DrawItem& a, const DrawItem& b, bool depthOnly);
  /// Splits `items` into runs and uploads their instance data and bone matrices.
  void PrepareRuns(const std::vector<DrawItem>& items, bool depthOnly);
  void BindBoneSegment(int segment);
  void DrawRun(const Run& r, const DrawItem& first);
  static void SetInstanceAttributes(size_t firstInstance);
  void DrawOverlay(const RenderFrame& f, int w, int h);
  void SetMaterial(const RenderFrame& f, const Material& m, bool receiveShadows);
  void Collect();

  std::string version_;
  unsigned litProgram_ = 0, skyProgram_ = 0, uiProgram_ = 0;
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned skyVao_ = 0;
  unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  Target scene_, resolve_;
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<std::uint64_t, GpuTexture> textures_;
  std::vector<Instance> instances_;
  std::vector<Run> runs_;
  unsigned boneVbo_ = 0;
  std::vector<Matrix4> bones_;
  std::vector<Vector4> boneRows_;
  std::vector<BoneSegment> boneSegments_;
  int uploadedSegment_ = -1;
  size_t maxBoneMatrices_ = 0;
  std::vector<float> scratchA_;
  std::vector<std::uint8_t> scratchB_;
  std::vector<std::uint32_t> scratchI_;
  std::vector<UIVertex> uiVerts_;
  std::vector<std::uint32_t> uiIdx_;
  std::uint64_t frameNo_ = 0;
  int drawCalls_ = 0;
  int maxSamples_ = 0;
  // Uniform locations of a lit program.
  struct LitUniforms {
    int viewProj, view, shadowVP, st, tex, shadowTex, color, lit, vcolor, fog, receive, shadowOn, soft, lightDir,
        lightColor, ambient, fogColor, fogParams, shadowStrength, shadowBias, shadowTexel;
  };
  // The lit program in kinds: with or without shadow lookups, with or without fog, and for
  // one of the skin kinds (times kLitSkinKind).
  static constexpr int kLitShadows = 1, kLitFog = 2, kLitSkinKind = 4, kSkinKinds = 4;
  struct LitProgram {
    unsigned id = 0;
    LitUniforms u{};
    /// Stands in for another kind that did not build (deleted with that one).
    bool shared = false;
    bool failed = false;
  };
  LitProgram lit_[kLitSkinKind * kSkinKinds];
  /// The kind of the view being drawn without its skin kind, the kind in use (-1: none yet in
  /// this view) and whether it changed since the last material was set.
  int viewFeatures_ = 0, litInUse_ = -1;
  bool litChanged_ = false;
  const CameraView* view_ = nullptr;
  /// Uses the lit program of the view's kind for meshes of `skinKind`, with the view's
  /// uniforms set; false when no such program builds.
  bool UseLit(const RenderFrame& f, const CameraView& v, int skinKind);
  struct DepthProgram {
    unsigned id = 0;
    int viewProj = -1;
    bool failed = false;
  };
  DepthProgram depth_[kSkinKinds];
  unsigned DepthVariant(int skinKind, std::string& error);
  /// The lit program of the frame being drawn, and its uniforms.
  LitUniforms u_{};
  /// The lit program with `features` (kLitShadows, kLitFog), built on first use; 0 with
  /// `error` set when it does not build.
  unsigned LitVariant(int features, std::string& error);
};
