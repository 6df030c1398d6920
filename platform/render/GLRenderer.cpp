/*
 * Draws a prepared frame with OpenGL 3.3 or WebGL 2: the shadow map first, then each camera's sky,
 * opaque and transparent items, then the overlay on top at full window size. Draw drives it all.
 * For each list of items, PrepareRuns groups neighbours into instanced runs and uploads meshes,
 * matrices and bones; DrawItems or DrawShadows then picks a program for each run and DrawRun
 * issues the call. Programs are built per combination of shadows, fog and bone count, on demand.
 * Meshes and textures are copied to the graphics card when their version changes and freed after
 * going unused for a while. All of it needs the same current GL context.
 */
#include "platform/render/GLRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// WithDefines turns this into a working shader: it sets FOG and SHADOWS and replaces the SKINNING
// line with Model() and NormalToWorld(). Locations 0 to 3 come from the mesh buffers; the replaced
// text adds the instance's inputs from 4 on. Outputs that exist only under FOG or SHADOWS must
// stay matched with the inputs of the fragment shader, or the link fails.
const char* kLitVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
SKINNING
uniform mat4 uViewProj;
uniform mat4 uView;
uniform mat4 uShadowVP;
uniform vec4 uST;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
#if FOG
out float vDepth;
#endif
#if SHADOWS
out vec4 vShadow;
#endif
void main() {
  mat4 model = Model();
  vec4 wp = model * vec4(aPos, 1.0);
  vNormal = NormalToWorld(model, aNormal);
  vColor = aColor;
  vUV = aUV * uST.xy + uST.zw;
#if FOG
  vDepth = (uView * wp).z;
#endif
#if SHADOWS
  vShadow = uShadowVP * wp;
#endif
  gl_Position = uViewProj * wp;
}
)";

const char* kLitFS = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
#if FOG
in float vDepth;
#endif
#if SHADOWS
in vec4 vShadow;
#endif
uniform sampler2D uTex;
uniform sampler2DShadow uShadowTex;
uniform vec4 uColor;
uniform int uLit;
uniform int uVColor;
uniform int uFog;
uniform int uReceive;
uniform int uShadowOn;
uniform int uSoft;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec4 uFogColor;
uniform vec4 uFogParams;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uShadowTexel;
out vec4 fragColor;
#if SHADOWS
float ShadowLight() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float z = p.z - uShadowBias;
  if (uSoft == 0) return texture(uShadowTex, vec3(p.xy, z));
  float s = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1) - 0.5, float(i >> 1) - 0.5) * 1.5 * uShadowTexel;
    s += texture(uShadowTex, vec3(p.xy + o, z));
  }
  return s * 0.25;
}
#endif
void main() {
  vec4 c = texture(uTex, vUV) * uColor;
  if (uVColor == 1) c *= vColor;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    float lit = 1.0;
#if SHADOWS
    if (uShadowOn == 1 && uReceive == 1 && ndl > 0.0) lit = 1.0 - uShadowStrength * (1.0 - ShadowLight());
#endif
    c.rgb *= uAmbient + uLightColor * ndl * lit;
  }
#if FOG
  if (uFog == 1) {
    float d = max(vDepth, 0.0);
    float f = 1.0;
    if (uFogParams.x < 1.5) f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.0001), 0.0, 1.0);
    else if (uFogParams.x < 2.5) f = exp(-uFogParams.w * d);
    else f = exp(-(uFogParams.w * d) * (uFogParams.w * d));
    c.rgb = mix(uFogColor.rgb, c.rgb, f);
  }
#endif
  fragColor = c;
}
)";

// Shares the SKINNING text with the lit shader, so a shadow is cast from exactly the place where
// the mesh is drawn.
const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
SKINNING
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * Model() * vec4(aPos, 1.0); }
)";

// Where a vertex goes, put in place of the SKINNING line of the lit and depth shaders. With
// SKIN 0 the instance's matrix places it; otherwise its first SKIN bones do (the software
// rasterizer runs every line of a shader for every vertex, whatever a uniform says, so each
// kind of mesh gets a program that reads only what it needs). A bone matrix is affine: the
// block holds its top three rows.
const char* kSkinning = R"(#if SKIN == 0
layout(location = 4) in mat4 aModel;
mat4 Model() { return aModel; }
#else
layout(location = 8) in vec4 aBoneIndex;
#if SKIN > 1
layout(location = 9) in vec4 aBoneWeight;
#endif
layout(location = 10) in int aBoneBase;
layout(std140) uniform Bones { vec4 uBoneRows[BONE_MATRICES * 3]; };
// This instance's bone i, counted from its first matrix in the bone block.
mat4 Bone(float i) {
  int b = (aBoneBase + int(i)) * 3;
  vec4 x = uBoneRows[b], y = uBoneRows[b + 1], z = uBoneRows[b + 2];
  return mat4(x.x, y.x, z.x, 0.0, x.y, y.y, z.y, 0.0, x.z, y.z, z.z, 0.0, x.w, y.w, z.w, 1.0);
}
// A vertex of one bone follows it whatever its weight (as skinning on the CPU does).
mat4 Model() {
#if SKIN == 1
  return Bone(aBoneIndex.x);
#else
  mat4 m = aBoneWeight.x * Bone(aBoneIndex.x) + aBoneWeight.y * Bone(aBoneIndex.y);
#if SKIN > 2
  m += aBoneWeight.z * Bone(aBoneIndex.z) + aBoneWeight.w * Bone(aBoneIndex.w);
#endif
  return m;
#endif
}
#endif
// The normal in the world, up to a positive factor (the fragments normalize it): the
// cofactors of the model's linear part are its inverse transpose times its determinant.
vec3 NormalToWorld(mat4 m, vec3 n) {
  vec3 a = m[0].xyz, b = m[1].xyz, c = m[2].xyz;
  mat3 cofactors = mat3(cross(b, c), cross(c, a), cross(a, b));
  return cofactors * n * sign(dot(a, cofactors[0]));
}
)";

// No colour output: the rasterizer writes the depth by itself, and the shadow target has no colour
// buffer.
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// The view ray through a point of the screen, from the near plane to the far one, changes
// linearly across the screen: worked out at the corners of the screen-filling triangle, the
// rasterizer's interpolation gives it for every pixel.
const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec2 vNdc;
out vec3 vRay;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// With a texture, the picture is laid flat over the screen and does not turn with the camera.
// Otherwise the colour follows the ray's height: y 0 gives the horizon, 1 the top and -1 the
// bottom. The power 0.6 makes the colour leave the horizon's quickly.
const char* kSkyFS = R"(#version 330 core
in vec2 vNdc;
in vec3 vRay;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform int uUseTex;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  if (uUseTex == 1) {
    fragColor = texture(uTex, vNdc * 0.5 + 0.5) * uColor;
    return;
  }
  vec3 dir = normalize(vRay);
  float t = dir.y;
  vec3 c = t >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(t, 0.6)) : mix(uHorizon.rgb, uBottom.rgb, pow(-t, 0.6));
  fragColor = vec4(c, 1.0);
}
)";

// Takes positions in screen points counted from the bottom left: on a screen 800 wide, x 0, 400
// and 800 become -1, 0 and 1. The z of a vertex is ignored, so overlay batches stack by draw order
// alone.
const char* kUiVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUV;
void main() {
  vColor = aColor;
  vUV = aUV;
  gl_Position = vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture tints with the vertex colour; a font atlas, white with coverage in alpha, comes out
// as text in that colour.
const char* kUiFS = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

#ifdef __EMSCRIPTEN__
/// The shaders are written for GL 3.3 core; WebGL 2 reads the same code as GLSL ES 3.00 once
/// the version line says so and the precisions are given.
std::string ForThisContext(const char* source) {
  std::string s(source);
  // Must match the first line of the shaders to the letter; a source that starts otherwise is
  // returned unchanged.
  const std::string desktop = "#version 330 core\n";
  if (s.rfind(desktop, 0) == 0)
    s.replace(0, desktop.size(),
              "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n");
  return s;
}
#else
std::string ForThisContext(const char* source) { return source; }
#endif

unsigned Compile(GLenum type, const char* source, std::string& error) {
  // The text is held in a variable because `src` points into it until glShaderSource has copied
  // it.
  const std::string text = ForThisContext(source);
  const char* src = text.c_str();
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    // Returns 0 on failure with the shader already deleted, so callers have nothing to release.
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned Link(const char* vs, const char* fs, std::string& error) {
  unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  unsigned p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Once attached, a shader marked for deletion lives on until its program is deleted, so nothing
  // has to remember these two ids. It also covers the path where linking fails.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Clamps first, so colours brighter than 1 become 255 and do not wrap around; 0.5 gives 127.5,
// rounded to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void GLRenderer::SetInstanceAttributes(size_t firstInstance) {
  // GL 3.3 has no draw call that starts at a given instance, so the run's first instance is
  // reached by shifting the attribute pointers. The pointers are recorded in the bound vertex
  // array and refer to the bound array buffer: both must be bound before this call.
  const size_t first = firstInstance * sizeof(Instance);
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(4 + i));
    // A mat4 input takes four locations, one a column, here 4 to 7. The divisor 1 moves on once
    // per instance and not per vertex.
    glVertexAttribPointer(static_cast<GLuint>(4 + i), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(first + sizeof(float) * 4 * static_cast<size_t>(i)));
    glVertexAttribDivisor(static_cast<GLuint>(4 + i), 1);
  }
  glEnableVertexAttribArray(10);
  glVertexAttribIPointer(10, 1, GL_INT, sizeof(Instance),
                         reinterpret_cast<const void*>(first + offsetof(Instance, boneBase)));
  glVertexAttribDivisor(10, 1);
}

namespace {

// The top bit keeps the keys of renderers with their own vertices apart from the mesh ids in the
// same map.
constexpr std::uint64_t kDeformedKey = 1ull << 63;
// Bones a skinned mesh may use; its vertices' other bones count as the first.
constexpr int kMaxBones = 32;

/// A shader with `defines` ("#define ...\n" lines) after its version line and the placing of
/// vertices in place of its SKINNING line.
std::string WithDefines(const char* source, const std::string& defines) {
  std::string s(source);
  // GLSL wants #version before everything else, so the defines go in after the first line break.
  s.insert(s.find('\n') + 1, defines);
  const std::string mark = "SKINNING\n";
  // Only vertex shaders carry the mark; a fragment shader passes through with just its defines.
  if (const size_t at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), kSkinning);
  return s;
}

/// The SKIN define of a program kind: how many bones a vertex follows (0: none).
int BonesOfSkinKind(int kind) { return kind <= 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : 4; }
// How many frames a mesh or texture may go undrawn. Collect looks every 60 frames, so the release
// comes 301 to 360 frames after the last use.
constexpr std::uint64_t kKeepFrames = 300;
#ifdef __EMSCRIPTEN__
// WebGL 2 resolves multisampling only into a target of the very same format, which the page's
// own framebuffer need not be: the scene is resolved into a target of its own first.
constexpr bool kResolveBeforeShowing = true;
#else
constexpr bool kResolveBeforeShowing = false;
#endif

}  // namespace

std::unique_ptr<GLRenderer> GLRenderer::Create(std::string& error) {
  std::unique_ptr<GLRenderer> r(new GLRenderer());
  // When Init fails, `r` is destroyed on return, and the destructor releases whatever was made up
  // to then; GL ignores deletion of the name 0.
  if (!r->Init(error)) return nullptr;
  return r;
}

bool GLRenderer::Init(std::string& error) {
#ifndef __EMSCRIPTEN__
  // epoxy gives the version as major times ten plus minor: 3.2 is 32 and is refused with the text
  // "3.2".
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
#endif
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  version_ = v ? v : "";
  // The bone block holds as many matrices as a uniform block may (at most 1024); a list
  // whose skinned instances need more draws in several segments.
  GLint blockBytes = 0;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
  // A matrix takes three rows of 16 bytes, so a block of 16384 bytes holds 341 and one of 65536
  // bytes is cut from 1365 to 1024. The lower limit of kMaxBones makes sure that the bones of any
  // single instance fit in one segment.
  maxBoneMatrices_ =
      std::clamp<size_t>(static_cast<size_t>(std::max(blockBytes, 0)) / (3 * sizeof(Vector4)), kMaxBones, 1024);
  // The lit and depth programs with shadows and fog for meshes without bones, and the depth
  // program for meshes with four bones a vertex, prove the shaders here; the others are made
  // when first drawn with.
  litProgram_ = LitVariant(kLitShadows | kLitFog, error);
  // Each step runs only when the one before it succeeded. The error text is then that of the first
  // failure, and testing uiProgram_ below is enough to cover them all.
  const bool depth = litProgram_ && DepthVariant(0, error) && DepthVariant(kSkinKinds - 1, error);
  skyProgram_ = depth ? Link(kSkyVS, kSkyFS, error) : 0;
  uiProgram_ = skyProgram_ ? Link(kUiVS, kUiFS, error) : 0;
  if (!uiProgram_) return false;
  glGenBuffers(1, &instanceVbo_);
  // The bone matrices of a list's skinned instances, one block of them at a time.
  glGenBuffers(1, &boneVbo_);
  glBindBuffer(GL_UNIFORM_BUFFER, boneVbo_);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(maxBoneMatrices_ * 3 * sizeof(Vector4)), nullptr,
               GL_STREAM_DRAW);
  // The block's binding holds a buffer from the start: WebGL refuses a draw whose program has
  // a block without one, even when no skinned mesh reads it.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, boneVbo_);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // The index buffer binding belongs to the vertex array, unlike the array buffer's, whose link is
  // made by glVertexAttribPointer. DrawOverlay can thus refill both buffers without describing the
  // layout again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                        reinterpret_cast<const void*>(offsetof(UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                        reinterpret_cast<const void*>(offsetof(UIVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex),
                        reinterpret_cast<const void*>(offsetof(UIVertex, uv0)));
  glBindVertexArray(0);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  glFrontFace(GL_CW);  // the world's frame is left-handed: front faces wind clockwise on screen
  // Picks up an error left by any of the calls above, so a context that cannot do the basics fails
  // here and not in the middle of a frame.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "GL error " + std::to_string(err) + " while starting";
    return false;
  }
  return true;
}

unsigned GLRenderer::DepthVariant(int skinKind, std::string& error) {
  DepthProgram& d = depth_[skinKind];
  // Built once: a working program is returned at once, and a kind that failed returns 0 without
  // another compile.
  if (d.id || d.failed) return d.id;
  const std::string defines = "#define BONE_MATRICES " + std::to_string(maxBoneMatrices_) + "\n#define SKIN " +
                              std::to_string(BonesOfSkinKind(skinKind)) + "\n";
  d.id = Link(WithDefines(kDepthVS, defines).c_str(), kDepthFS, error);
  if (!d.id) {
    d.failed = true;
    return 0;
  }
  d.viewProj = glGetUniformLocation(d.id, "uViewProj");
  const GLuint block = glGetUniformBlockIndex(d.id, "Bones");
  // The block exists only in programs with bones; without them the index is invalid and there is
  // nothing to connect. Binding point 0 is where BindBoneSegment puts its buffer.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(d.id, block, 0);
  return d.id;
}

unsigned GLRenderer::LitVariant(int features, std::string& error) {
  // `features` holds the shadow and fog flags plus the skin kind multiplied by kLitSkinKind.
  // Dividing by that gives the kind back, since the flags are lost in the remainder. The same
  // number is the index into lit_.
  LitProgram& l = lit_[features];
  if (l.id || l.failed) return l.id;
  std::string defines = "#define BONE_MATRICES " + std::to_string(maxBoneMatrices_) + "\n";
  defines += (features & kLitShadows) ? "#define SHADOWS 1\n" : "#define SHADOWS 0\n";
  defines += (features & kLitFog) ? "#define FOG 1\n" : "#define FOG 0\n";
  defines += "#define SKIN " + std::to_string(BonesOfSkinKind(features / kLitSkinKind)) + "\n";
  // Both stages get the same defines, so the outputs of one and the inputs of the other are
  // switched together.
  const std::string vs = WithDefines(kLitVS, defines), fs = WithDefines(kLitFS, defines);
  l.id = Link(vs.c_str(), fs.c_str(), error);
  if (!l.id) {
    Log::Warning("GLRenderer: a lit program of kind {} does not build: {}", features, error);
    l.failed = true;
    return 0;
  }
  auto L = [&l](const char* n) { return glGetUniformLocation(l.id, n); };
  // Filled by position: the order here must be that of the members of `u`. A uniform that a
  // variant does not have gives -1, and GL ignores writes to that location, so the code setting
  // uniforms need not know the variant.
  l.u = {L("uViewProj"),       L("uView"),       L("uShadowVP"),   L("uST"),      L("uTex"),      L("uShadowTex"),
         L("uColor"),          L("uLit"),        L("uVColor"),     L("uFog"),     L("uReceive"),  L("uShadowOn"),
         L("uSoft"),           L("uLightDir"),   L("uLightColor"), L("uAmbient"), L("uFogColor"), L("uFogParams"),
         L("uShadowStrength"), L("uShadowBias"), L("uShadowTexel")};
  const GLuint block = glGetUniformBlockIndex(l.id, "Bones");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(l.id, block, 0);
  return l.id;
}

GLRenderer::~GLRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    // vboSkin stands last so that a mesh without bones can pass a count of 3 and leave it out.
    unsigned b[4] = {m.vboA, m.vboB, m.ibo, m.vboSkin};
    glDeleteBuffers(m.vboSkin ? 4 : 3, b);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  FreeTarget(scene_);
  FreeTarget(resolve_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  unsigned bufs[4] = {instanceVbo_, uiVbo_, uiIbo_, boneVbo_};
  glDeleteBuffers(4, bufs);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteVertexArrays(1, &uiVao_);
  // A shared entry repeats the id of the fallback program it was copied from. Only the entry that
  // owns the id deletes it, or the program would be deleted twice.
  for (const LitProgram& l : lit_)
    if (l.id && !l.shared) glDeleteProgram(l.id);
  for (const DepthProgram& d : depth_)
    if (d.id) glDeleteProgram(d.id);
  for (unsigned p : {skyProgram_, uiProgram_})
    if (p) glDeleteProgram(p);
}

// ---------------------------------------------------------------------------------------
// Resources

GLRenderer::GpuMesh* GLRenderer::Upload(const DrawItem& d) {
  // A renderer that deforms its vertices gets buffers of its own under its instance id, while all
  // others drawing the mesh share one copy. `topology` is true when the mesh has a new version or
  // vertex count, and then everything is uploaded; a change of deformation alone rewrites only
  // positions and normals.
  const Mesh& m = *d.mesh;
  const bool deformed = d.vertices != nullptr;
  const std::uint64_t key = deformed ? (kDeformedKey | d.renderer->InstanceId()) : m.uid();
  GpuMesh& g = meshes_[key];
  g.lastUsed = frameNo_;
  const size_t n = m.vertices.size();
  const bool topology = g.version != m.version || g.vertexCount != n;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vboA);
    glGenBuffers(1, &g.vboB);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vboA);
    glEnableVertexAttribArray(0);
    // vboA holds 24 bytes a vertex: position, then normal, three floats each. vboB holds 12: four
    // colour bytes, then two floats of texture coordinates. The split lets a deforming mesh send
    // the first buffer alone.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ARRAY_BUFFER, g.vboB);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12, nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(4));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindVertexArray(0);
  }
  // Must stay bound through the uploads below: the skin attributes and the index buffer are
  // recorded in whichever vertex array is bound.
  glBindVertexArray(g.vao);
  // Positions and normals: from the mesh, or the renderer's own when it deforms them.
  if (topology || (deformed && g.deformVersion != d.deformVersion)) {
    const std::vector<Vector3>& pos = deformed ? *d.vertices : m.vertices;
    // Normals are used only when there is one for each vertex: the renderer's own first, then the
    // mesh's. Otherwise all vertices face -z.
    const std::vector<Vector3>* nor = deformed && d.normals && d.normals->size() == n ? d.normals
                                      : m.normals.size() == n                         ? &m.normals
                                                                                      : nullptr;
    scratchA_.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
      // When the renderer supplies fewer positions than the mesh has, the rest come from the mesh,
      // so no read goes past the end.
      const Vector3& p = i < pos.size() ? pos[i] : m.vertices[i];
      Vector3 nn = nor ? (*nor)[i] : Vector3(0, 0, -1);
      float* o = &scratchA_[i * 6];
      o[0] = p.x, o[1] = p.y, o[2] = p.z, o[3] = nn.x, o[4] = nn.y, o[5] = nn.z;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vboA);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchA_.size() * sizeof(float)), scratchA_.data(),
                 deformed ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    g.deformVersion = d.deformVersion;
  }
  if (topology) {
    scratchB_.resize(n * 12);
    for (size_t i = 0; i < n; ++i) {
      std::uint8_t* o = &scratchB_[i * 12];
      // Colours or coordinates whose count does not match the vertices are treated as absent:
      // white, which changes nothing when multiplied in, and coordinate 0.
      Color c = m.colors.size() == n ? m.colors[i] : Color::White();
      o[0] = Byte(c.r), o[1] = Byte(c.g), o[2] = Byte(c.b), o[3] = Byte(c.a);
      Vector2 uv = m.uv.size() == n ? m.uv[i] : Vector2(0);
      std::memcpy(o + 4, &uv, 8);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.vboB);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchB_.size()), scratchB_.data(), GL_STATIC_DRAW);
    // Bone indices and weights, for skinning on the graphics card.
    g.skinKind = 0;
    // Without a full set of weights skinKind stays 0 and the mesh is drawn as a rigid one, even if
    // a skin buffer is left from an earlier version.
    if (m.boneWeights.size() == n) {
      if (!g.vboSkin) {
        glGenBuffers(1, &g.vboSkin);
        glBindBuffer(GL_ARRAY_BUFFER, g.vboSkin);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(16));
      }
      // Eight floats a vertex: four bone slots, then their four weights. The slots travel as
      // floats and the shader casts them back to int.
      std::vector<float> skin(n * 8);
      g.boneSlots = 1;
      size_t most = 1;
      for (size_t i = 0; i < n; ++i) {
        const BoneWeight& w = m.boneWeights[i];
        // The bones that weigh come first, so the program may read only as many as the
        // vertex of the mesh with the most of them needs.
        size_t used = 0;
        // The first pass takes the bones with weight, the second those without. Weights 0, 0.7, 0,
        // 0.3 are stored as bones 1 and 3, then 0 and 2; two carry weight, so this vertex needs
        // the program that reads two.
        for (int pass = 0; pass < 2; ++pass)
          for (size_t k = 0; k < 4; ++k) {
            if ((w.weight[k] != 0) != (pass == 0)) continue;
            // Bones beyond what the shader holds fall back to the first.
            const int bone = w.bone[k];
            const int slot = bone >= 0 && bone < kMaxBones ? bone : 0;
            skin[i * 8 + used] = static_cast<float>(slot);
            skin[i * 8 + 4 + used] = w.weight[k];
            // Counts weightless bones too: the shader may still fetch their matrices, so
            // PrepareRuns must leave room for them.
            g.boneSlots = std::max(g.boneSlots, static_cast<size_t>(slot) + 1);
            if (pass == 0) most = std::max(most, used + 1);
            ++used;
          }
      }
      // Three bones use the program for four, as there is none for three.
      g.skinKind = most == 1 ? 1 : most == 2 ? 2 : 3;
      glBindBuffer(GL_ARRAY_BUFFER, g.vboSkin);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(), GL_STATIC_DRAW);
    }
    scratchI_.clear();
    g.subOffset.clear();
    g.subCount.clear();
    for (const auto& s : m.subMeshes) {
      // Counted in indices into the joined buffer; DrawRun multiplies by 4 to get bytes. A
      // sub-mesh without triangles still gets its entry, so the positions in the list stay those
      // of the mesh.
      g.subOffset.push_back(static_cast<std::uint32_t>(scratchI_.size()));
      size_t count = 0;
      for (size_t i = 0; i + 2 < s.size(); i += 3)
        if (s[i] < n && s[i + 1] < n && s[i + 2] < n) {  // a broken triangle is left out, never drawn out of range
          scratchI_.insert(scratchI_.end(), {s[i], s[i + 1], s[i + 2]});
          count += 3;
        }
      g.subCount.push_back(static_cast<std::uint32_t>(count));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratchI_.size() * 4), scratchI_.data(),
                 GL_STATIC_DRAW);
    // Recorded after the upload; from now on the mesh is left alone until its version or vertex
    // count changes.
    g.version = m.version;
    g.vertexCount = n;
  }
  return &g;
}

unsigned GLRenderer::Bind(const Texture* t, int unit) {
  // A missing or empty texture becomes plain white, so the shaders can sample without a special
  // case and the material's colour shows unaltered.
  if (!t || t->width() <= 0 || t->height() <= 0) t = Texture::White().get();
  GpuTexture& g = textures_[t->uid()];
  g.lastUsed = frameNo_;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Pixels go up only when the version differs, which is how a font atlas with a new glyph reaches
  // the card. Setting the filter to -1 makes the block below set the filtering again.
  if (g.version != t->version) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    g.version = t->version;
    g.filter = -1;
  }
  // The filter mode and the mipmap flag share one number, so a change of either is noticed.
  // Filtering that expects mipmaps on a texture without them would leave it incomplete, and it
  // would sample as black.
  const int wrap = static_cast<int>(t->wrapMode), filter = static_cast<int>(t->filterMode) * 2 + (t->mipmaps ? 1 : 0);
  if (g.wrap != wrap) {
    GLint w = t->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    g.wrap = wrap;
  }
  if (g.filter != filter) {
    const bool point = t->filterMode == FilterMode::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(
        GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
        t->mipmaps ? (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : (point ? GL_NEAREST : GL_LINEAR));
    g.filter = filter;
  }
  return g.id;
}

void GLRenderer::FreeTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  // `texture` tells which kind of object the colour id names; textures and renderbuffers have
  // separate ids, so the wrong delete call would hit something else.
  if (t.texture) {
    if (t.color) glDeleteTextures(1, &t.color);
  } else if (t.color) {
    glDeleteRenderbuffers(1, &t.color);
  }
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  // Back to zeros, so that a second call does nothing and EnsureTarget sees an empty target.
  t = Target{};
}

void GLRenderer::EnsureTarget(Target& t, int w, int h, int samples, bool colorTexture) {
  // A matching target is kept without being bound, while a new one is left bound. Callers
  // therefore bind the framebuffer themselves afterwards.
  if (t.fbo && t.width == w && t.height == h && t.samples == samples && t.texture == colorTexture) return;
  FreeTarget(t);
  t.width = w;
  t.height = h;
  t.samples = samples;
  t.texture = colorTexture;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  // The texture kind serves only to receive the resolved picture, so it has no depth buffer and
  // ignores `samples`. The other kind is what the scene is drawn into.
  if (colorTexture) {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  } else {
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // Colour and depth must have the same number of samples, or the framebuffer is incomplete.
    // Zero samples gives ordinary storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("GLRenderer: an offscreen target of {}x{} with {} samples is incomplete", w, h, samples);
}

void GLRenderer::EnsureShadowMap(int size) {
  // The framebuffer is made once and reused; only the texture is replaced when the quality setting
  // asks for another size.
  if (shadowTex_ && shadowSize_ == size) return;
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
#ifdef __EMSCRIPTEN__
  // WebGL 2 takes a 24-bit depth texture only as unsigned integers.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
#endif
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup compare instead of returning the depth: 1 where the given depth is at most the
  // stored one, which means lit. The shader's sampler2DShadow needs this mode. With linear
  // filtering the results of neighbouring texels are blended.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // There is no colour attachment, so drawing and reading of colour are switched off for this
  // framebuffer.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

void GLRenderer::Collect() {
  // Free what has not been drawn for a while (destroyed meshes, gone renderers).
  if (frameNo_ % 60 != 0) return;
  // Deleted meshes do not announce themselves, so age decides. Something that comes back later is
  // simply uploaded again. `erase` returns the next entry, hence the loop without a step of its
  // own.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (frameNo_ - it->second.lastUsed > kKeepFrames) {
      GpuMesh& m = it->second;
      glDeleteVertexArrays(1, &m.vao);
      unsigned b[4] = {m.vboA, m.vboB, m.ibo, m.vboSkin};
      glDeleteBuffers(m.vboSkin ? 4 : 3, b);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frameNo_ - it->second.lastUsed > kKeepFrames) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Drawing

void GLRenderer::SetMaterial(const RenderFrame& f, const Material& m, bool receiveShadows) {
  // Writes to the program in use through u_, so UseLit must have run before. Each value is set on
  // every call, since the previous material's would stay otherwise.
  Bind(m.mainTexture.get(), 0);
  glUniform4f(u_.st, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
  glUniform4f(u_.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform1i(u_.lit, m.shader == ShaderKind::Lit ? 1 : 0);
  glUniform1i(u_.vcolor, m.vertexColors ? 1 : 0);
  // Fog needs the consent of both the frame and the material.
  glUniform1i(u_.fog, f.settings.fog && m.fog ? 1 : 0);
  glUniform1i(u_.receive, receiveShadows ? 1 : 0);
  if (m.doubleSided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  // Opaque items draw with blending off and need no blend function. Additive adds the colour times
  // its alpha to what is there; the other mode fades what is there by the same alpha.
  if (m.transparent) glBlendFunc(GL_SRC_ALPHA, m.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

bool GLRenderer::SameRun(const DrawItem& a, const DrawItem& b, bool depthOnly) {
  // Own vertices live in the renderer's own buffers: such an item is drawn alone.
  if (a.vertices || b.vertices) return false;
  // A skinned and an unskinned item need different programs, even with the same mesh.
  if (a.mesh != b.mesh || a.subMesh != b.subMesh || (a.skin != nullptr) != (b.skin != nullptr)) return false;
  // For shadows the material does not matter, so runs can be longer there than in colour.
  return depthOnly || (a.material == b.material && a.receiveShadows == b.receiveShadows);
}

void GLRenderer::PrepareRuns(const std::vector<DrawItem>& items, bool depthOnly) {
  // 1. Runs of consecutive items that draw as one instanced call: the same mesh and sub-mesh
  //    (and, in colour, material and shadow receiving). Instances draw in list order, so a
  //    run keeps the back-to-front order of blended items too.
  // 2. Each instance's matrix, and for a skinned one the offset of its bone matrices in the
  //    bone buffer. When the bones outgrow what one buffer texture holds, a new segment of
  //    the buffer starts, uploaded before the run that needs it.
  runs_.clear();
  bones_.clear();
  boneSegments_.clear();
  instances_.resize(items.size());
  size_t segmentStart = 0;
  for (size_t i = 0; i < items.size();) {
    const DrawItem& d = items[i];
    size_t j = i + 1;
    while (j < items.size() && SameRun(d, items[j], depthOnly)) ++j;
    // The run keeps this pointer until it is drawn, so no mesh may be dropped in between; Collect
    // waits until the end of Draw for that reason.
    GpuMesh* g = Upload(d);
    // Items with a skin but a mesh without usable weights fall back to the plain program and
    // follow their model matrix.
    const bool skinned = d.skin && !d.skin->empty() && g->vboSkin && g->skinKind > 0;
    Run run{i, 0, g, skinned ? g->skinKind : 0, -1};
    if (skinned && boneSegments_.empty()) boneSegments_.push_back({0, 0});
    for (size_t k = i; k < j; ++k) {
      Instance& inst = instances_[k];
      inst.model = items[k].model;
      inst.boneBase = 0;
      if (!skinned) continue;
      const std::vector<Matrix4>& skin = *items[k].skin;
      const size_t own = std::min<size_t>(skin.size(), kMaxBones);
      // Room for the bones the renderer has or the highest slot the mesh names, whichever is more.
      // With 10 matrices and slot 11 in use, the block is 12 long and the last two are filled in
      // below.
      const size_t block = std::max(own, g->boneSlots);
      // With room for 341 matrices and 20 for each instance, 17 instances use 340 and the 18th
      // opens a new segment. The second condition keeps a segment from being closed while empty.
      if (bones_.size() - segmentStart + block > maxBoneMatrices_ && bones_.size() > segmentStart) {
        // This instance starts a new segment (and a new run).
        if (k > run.first) {
          run.count = k - run.first;
          run.segment = static_cast<int>(boneSegments_.size()) - 1;
          runs_.push_back(run);
        }
        segmentStart = bones_.size();
        boneSegments_.push_back({segmentStart, 0});
        run.first = k;
      }
      // Counted from the start of the segment, because only that segment is in the buffer when the
      // run is drawn.
      inst.boneBase = static_cast<std::int32_t>(bones_.size() - segmentStart);
      bones_.insert(bones_.end(), skin.begin(), skin.begin() + static_cast<std::ptrdiff_t>(own));
      // Slots the mesh names beyond the renderer's bones hold no matrix.
      bones_.resize(bones_.size() + (block - own), Matrix4(0.0f));
      boneSegments_.back().count = bones_.size() - segmentStart;
    }
    // The last or only part of the run; when a segment change split it, `first` has moved on and
    // the count covers what is left.
    run.count = j - run.first;
    if (skinned) run.segment = static_cast<int>(boneSegments_.size()) - 1;
    runs_.push_back(run);
    i = j;
  }
  // The instance data of the whole list in one upload; runs point into it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const size_t bytes = instances_.size() * sizeof(Instance);
  instanceCapacity_ = std::max(bytes, instanceCapacity_);
  // Asking for new storage before filling it lets draws still under way keep the old data. The
  // size never shrinks, so it settles after the largest list.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
  // The segments were numbered afresh, so an equal number from the previous list would stand for
  // other bones.
  uploadedSegment_ = -1;
}

void GLRenderer::BindBoneSegment(int segment) {
  // Runs that follow each other in one segment share a single upload; -1 marks a run without
  // bones.
  if (segment < 0 || segment == uploadedSegment_) return;
  const BoneSegment& s = boneSegments_[static_cast<size_t>(segment)];
  // The top three rows of each matrix (the bottom one of an affine matrix is 0 0 0 1).
  boneRows_.resize(s.count * 3);
  for (size_t b = 0; b < s.count; ++b) {
    const Matrix4& m = bones_[s.first + b];
    // glm stores columns, so the rows are picked out here; the shader's Bone() puts the columns
    // together again.
    for (int r = 0; r < 3; ++r) boneRows_[b * 3 + static_cast<size_t>(r)] = glm::row(m, r);
  }
  // A fresh store of the block's full size each time (draws already made keep the old one).
  const size_t blockBytes = maxBoneMatrices_ * 3 * sizeof(Vector4);
  glBindBuffer(GL_UNIFORM_BUFFER, boneVbo_);
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(blockBytes), nullptr, GL_STREAM_DRAW);
  if (s.count)
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(boneRows_.size() * sizeof(Vector4)),
                    glm::value_ptr(boneRows_[0]));
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, boneVbo_);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  uploadedSegment_ = segment;
}

void GLRenderer::DrawRun(const Run& r, const DrawItem& d) {
  GpuMesh* g = r.mesh;
  // The order counts: SetInstanceAttributes writes into this vertex array and takes its data from
  // the buffer bound next.
  glBindVertexArray(g->vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  SetInstanceAttributes(r.first);
  if (r.skin > 0) BindBoneSegment(r.segment);
  const size_t s = static_cast<size_t>(d.subMesh);
  // A sub-mesh the mesh does not have, or one without valid triangles, draws nothing; a negative
  // number turns into a huge one here and is refused too.
  if (s < g->subCount.size() && g->subCount[s] > 0) {
    // Offsets are given in bytes: a sub-mesh that starts at index 36 begins at byte 144.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(g->subCount[s]), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(g->subOffset[s]) * 4),
                            static_cast<GLsizei>(r.count));
    ++drawCalls_;
  }
}

void GLRenderer::DrawItems(const RenderFrame& f, const std::vector<DrawItem>& items) {
  if (items.empty()) return;
  PrepareRuns(items, false);
  const Material* current = nullptr;
  bool currentReceive = true;
  for (const Run& r : runs_) {
    const DrawItem& d = items[r.first];
    // A program of another kind holds its own uniforms: the material is set again.
    if (!UseLit(f, *view_, r.skin)) continue;
    // Forgetting the material forces SetMaterial below, even when the next item uses the same one
    // as before.
    if (litChanged_) current = nullptr;
    litChanged_ = false;
    // Items of a run agree in material and shadow receiving, so its first item speaks for all of
    // them.
    if (d.material != current || d.receiveShadows != currentReceive) {
      SetMaterial(f, *d.material, d.receiveShadows);
      current = d.material;
      currentReceive = d.receiveShadows;
    }
    DrawRun(r, d);
  }
  glBindVertexArray(0);
}

void GLRenderer::DrawShadows(const RenderFrame& f) {
  const int size = f.quality.shadowMapSize();
  EnsureShadowMap(size);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  // Cleared before the check for casters: with nothing to cast, the map then holds the far depth
  // everywhere and not the shadows of an earlier frame.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // Both sides of a surface cast, so open or single-sided meshes leave no gaps in their shadow.
  glDisable(GL_CULL_FACE);
  const auto& items = f.shadowCasters;
  if (items.empty()) return;
  // Depth alone: the order of the casters does not matter, nor their materials.
  PrepareRuns(items, true);
  int kind = -1;
  for (const Run& r : runs_) {
    // The matrix is set only when the program changes, since a program keeps its uniforms between
    // runs.
    if (r.skin != kind) {
      std::string error;
      if (!DepthVariant(r.skin, error)) {
        Log::Warning("GLRenderer: {}; a shadow is left out", error);
        continue;
      }
      kind = r.skin;
      glUseProgram(depth_[kind].id);
      glUniformMatrix4fv(depth_[kind].viewProj, 1, GL_FALSE, glm::value_ptr(f.light.shadowViewProjection));
    }
    DrawRun(r, items[r.first]);
  }
  glBindVertexArray(0);
}

void GLRenderer::DrawSky(const RenderFrame& f, const CameraView& v) {
  // Neither tested nor written: the sky covers the whole view but leaves the cleared depth, so
  // everything drawn afterwards passes in front of it.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram_);
  // Undoes the camera's view and projection, which turns points on the screen back into the world
  // rays the gradient needs.
  Matrix4 inv = glm::inverse(v.viewProjection);
  glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  const RenderSettings& s = f.settings;
  glUniform4f(glGetUniformLocation(skyProgram_, "uTop"), s.skyTop.r, s.skyTop.g, s.skyTop.b, 1);
  glUniform4f(glGetUniformLocation(skyProgram_, "uHorizon"), s.skyHorizon.r, s.skyHorizon.g, s.skyHorizon.b, 1);
  glUniform4f(glGetUniformLocation(skyProgram_, "uBottom"), s.skyBottom.r, s.skyBottom.g, s.skyBottom.b, 1);
  const Material* m = s.skyMaterial.get();
  glUniform1i(glGetUniformLocation(skyProgram_, "uUseTex"), m ? 1 : 0);
  glUniform1i(glGetUniformLocation(skyProgram_, "uTex"), 0);
  if (m) {
    Bind(m->mainTexture.get(), 0);
    glUniform4f(glGetUniformLocation(skyProgram_, "uColor"), m->color.r, m->color.g, m->color.b, m->color.a);
  }
  glBindVertexArray(skyVao_);
  // Three vertices without any buffer: the shader works out a triangle larger than the screen from
  // the vertex number alone. Core GL still wants a vertex array bound, hence the empty skyVao_.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
  glBindVertexArray(0);
  // Writing is restored because glClear skips the depth buffer while the mask is off.
  glDepthMask(GL_TRUE);
}

void GLRenderer::DrawView(const RenderFrame& f, const CameraView& v) {
  // Views draw one after another into the same target, so what a view does not clear remains from
  // the one before. With Depth or Nothing the earlier picture shows through, and with Nothing its
  // depth also still hides things.
  switch (v.clearFlags) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawSky(f, v);
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(v.background.r, v.background.g, v.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Shadow and fog lookups cost every pixel (and their values every vertex) even when off:
  // the frame draws with the programs that have only what it uses.
  const bool shadowOn = f.light.shadows && shadowTex_;
  viewFeatures_ = (shadowOn ? kLitShadows : 0) | (f.settings.fog ? kLitFog : 0);
  // Each view has its own matrices, but the programs remember those of the last one. Resetting
  // this makes UseLit set all uniforms again.
  litInUse_ = -1;
  view_ = &v;
  // The shadow map sits on unit 1 for the whole view, while material textures change on unit 0.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
  DrawItems(f, v.opaque);
  glEnable(GL_BLEND);
  // Blended items are still hidden by opaque ones but write no depth, so one does not cut out
  // another behind it.
  glDepthMask(GL_FALSE);
  DrawItems(f, v.transparent);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The last material may have been double-sided and left culling off.
  glEnable(GL_CULL_FACE);
  view_ = nullptr;
}

bool GLRenderer::UseLit(const RenderFrame& f, const CameraView& v, int skinKind) {
  // Shadows and fog are fixed for the view and only the bone count varies by run, so runs of one
  // kind in a row return on the next line.
  const int want = viewFeatures_ | skinKind * kLitSkinKind;
  if (want == litInUse_) return true;
  std::string error;
  if (!LitVariant(want, error)) {
    const int fallback = kLitShadows | kLitFog | skinKind * kLitSkinKind;
    const std::string why = error;
    // A variant that does not build is replaced by the full one for the same bones, which can do
    // all it could, with the unused parts switched off by uniforms. If the full one is missing as
    // well, the run is not drawn.
    if (want == fallback || !LitVariant(fallback, error)) return false;
    Log::Warning("GLRenderer: {}; drawing with shadows and fog", why);
    // Copying the entry also overwrites its failed mark, so the warning comes once and later calls
    // find a working id.
    lit_[want] = lit_[fallback];
    lit_[want].shared = true;
  }
  litInUse_ = want;
  litChanged_ = true;
  litProgram_ = lit_[want].id;
  u_ = lit_[want].u;
  glUseProgram(litProgram_);
  glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
  glUniformMatrix4fv(u_.view, 1, GL_FALSE, glm::value_ptr(v.view));
  glUniformMatrix4fv(u_.shadowVP, 1, GL_FALSE, glm::value_ptr(f.light.shadowViewProjection));
  glUniform1i(u_.tex, 0);
  // Two samplers of different types must not point to the same unit in one draw call, or GL
  // rejects it; the shadow map therefore has unit 1 to itself.
  glUniform1i(u_.shadowTex, 1);
  const bool shadowOn = (viewFeatures_ & kLitShadows) != 0;
  const FrameLight& l = f.light;
  glUniform1i(u_.shadowOn, shadowOn ? 1 : 0);
  glUniform1i(u_.soft, l.softShadows ? 1 : 0);
  glUniform1f(u_.shadowStrength, l.shadowStrength);
  // A small fixed offset plus the light's own, so a surface does not shadow itself through
  // rounding: a bias of 0.05 gives 0.002.
  glUniform1f(u_.shadowBias, 0.0015f + l.shadowBias * 0.01f);
  glUniform1f(u_.shadowTexel, shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
  glUniform3f(u_.lightDir, l.direction.x, l.direction.y, l.direction.z);
  // Without a light its colour becomes black and surfaces show the ambient light alone.
  const float k = l.present ? l.intensity : 0.0f;
  glUniform3f(u_.lightColor, l.color.r * k, l.color.g * k, l.color.b * k);
  const Color& a = f.settings.ambientLight;
  glUniform3f(u_.ambient, a.r, a.g, a.b);
  const Color& fc = f.settings.fogColor;
  glUniform4f(u_.fogColor, fc.r, fc.g, fc.b, 1);
  // Packed as mode, start, end and density, the order in which the fragment shader reads x, y, z
  // and w.
  glUniform4f(u_.fogParams, static_cast<float>(f.settings.fogMode), f.settings.fogStartDistance,
              f.settings.fogEndDistance, f.settings.fogDensity);
  return true;
}

void GLRenderer::DrawOverlay(const RenderFrame& f, int w, int h) {
  if (f.overlay.empty()) return;
  uiVerts_.clear();
  uiIdx_.clear();
  struct Range {
    size_t first, count;
  };
  // One entry for each batch, in the same order, including those that end up empty; the drawing
  // loop below relies on equal indices.
  std::vector<Range> ranges;
  ranges.reserve(f.overlay.size());
  // Screen points may differ from drawable pixels (high-DPI windows): scale into pixels.
  const float sx = static_cast<float>(w) / static_cast<float>(std::max(1, f.width));
  const float sy = static_cast<float>(h) / static_cast<float>(std::max(1, f.height));
  for (const OverlayBatch* b : f.overlay) {
    // The batches share one vertex buffer, so each batch's indices are shifted by the number of
    // vertices before it.
    const auto base = static_cast<std::uint32_t>(uiVerts_.size());
    uiVerts_.insert(uiVerts_.end(), b->vertices.begin(), b->vertices.end());
    const size_t first = uiIdx_.size();
    // A triangle whose corners are all fully transparent leaves every pixel as it was (an
    // image faded out, a shade waiting to fall): it is not drawn, which spares the software
    // rasterizer whole screens of blending.
    const size_t n = b->vertices.size();
    for (size_t t = 0; t + 2 < b->indices.size(); t += 3) {
      const std::uint32_t i0 = b->indices[t], i1 = b->indices[t + 1], i2 = b->indices[t + 2];
      if (i0 < n && i1 < n && i2 < n && b->vertices[i0].color.a <= 0 && b->vertices[i1].color.a <= 0 &&
          b->vertices[i2].color.a <= 0)
        continue;
      uiIdx_.insert(uiIdx_.end(), {base + i0, base + i1, base + i2});
    }
    ranges.push_back({first, uiIdx_.size() - first});
  }
  if (uiIdx_.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends by alpha as usual, but alpha itself adds up with factor one, so a
  // half-transparent image does not lower the alpha of an opaque background.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_);
  glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), static_cast<float>(f.width), static_cast<float>(f.height));
  glUniform1i(glGetUniformLocation(uiProgram_, "uTex"), 0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(UIVertex)), uiVerts_.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIdx_.size() * 4), uiIdx_.data(), GL_STREAM_DRAW);
  for (size_t i = 0; i < f.overlay.size(); ++i) {
    const OverlayBatch* b = f.overlay[i];
    if (ranges[i].count == 0) continue;
    if (b->clip) {
      glEnable(GL_SCISSOR_TEST);
      // Scaled by 2, a clip rectangle at x 10 with width 50 starts at pixel 20 and is 100 wide.
      // Fractions round the start down and the size up.
      glScissor(static_cast<GLint>(std::floor(b->clipRect.x * sx)), static_cast<GLint>(std::floor(b->clipRect.y * sy)),
                static_cast<GLsizei>(std::ceil(b->clipRect.width * sx)),
                static_cast<GLsizei>(std::ceil(b->clipRect.height * sy)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    Bind(b->texture, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges[i].count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(ranges[i].first * 4));
    ++drawCalls_;
  }
  // glClear and glBlitFramebuffer obey the scissor, so leaving it on would cut off the next frame.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLRenderer::Draw(const RenderFrame& f, int w, int h) {
  // Counted before any drawing: uploads stamp their entries with this number, and Collect compares
  // against it.
  ++frameNo_;
  drawCalls_ = 0;
  // A window without area, for instance a minimised one, draws nothing.
  if (w <= 0 || h <= 0) return;
  if (f.light.shadows) DrawShadows(f);

  // The 3D scene goes to an offscreen target when it is multisampled or scaled.
  const float scale = std::clamp(f.quality.renderScale, 0.25f, 1.0f);
  const int samples = std::min(f.quality.antiAliasing, maxSamples_);
  // At scale 0.5 a window of 1920 by 1080 draws its scene at 960 by 540; a side never falls below
  // one pixel.
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
  // At full size without multisampling the scene goes straight into the window, which saves the
  // target and the copy.
  const bool offscreen = samples > 1 || sw != w || sh != h;
  if (offscreen) {
    EnsureTarget(scene_, sw, sh, samples > 1 ? samples : 0, false);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, offscreen ? sw : w, offscreen ? sh : h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // No view means nobody clears, so the frame is made black here.
  if (f.views.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraView& v : f.views) DrawView(f, v);

  if (offscreen) {
    // GL can resolve samples or stretch a picture in a blit, but not both at once: with
    // multisampling the two rectangles must have the same size. Hence the stop in between whenever
    // the sizes differ.
    if (samples > 1 && (sw != w || sh != h || kResolveBeforeShowing)) {
      // Resolve at the scene's size, then scale up.
      EnsureTarget(resolve_, sw, sh, 0, true);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_.fbo);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Linear filtering smooths the enlargement; at equal sizes nearest copies the pixels exactly.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Drawn after the copy and at the window's own size, so text and images stay sharp at a lower
  // render scale.
  DrawOverlay(f, w, h);
  Collect();
}

void GLRenderer::ReadPixels(int w, int h, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Read into a second buffer first because the rows are reversed on the way to `rgba`: with h 4,
  // row 0 is taken from row 3.
  std::vector<std::uint8_t> up(rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
  // GL reads bottom-up; pictures run from the top.
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(&rgba[row * static_cast<size_t>(y)], &up[row * static_cast<size_t>(h - 1 - y)], row);
  // The window's alpha is whatever blending left there; the picture is made fully opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}
