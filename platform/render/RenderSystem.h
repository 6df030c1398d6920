#pragma once
// The engine system that draws every frame. It builds the frame on the CPU (cameras, the
// renderers each one sees, the light and its shadow view, sky and fog from the scene settings,
// the overlay of the UI) and hands it to the GL renderer when a game window is open. Headless
// runs build the same frame and draw nothing, so tests can check what would be drawn.
//
// Screenshots: RequestCapture() reads the pixels of the next drawn frame; SaveScreenshot()
// writes them as PNG. F12 in a window saves one into the persistent-data folder.

#include "platform/core/EngineSystem.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Engine;
class GameWindow;
class GLRenderer;

/// Pixels read back from a drawn frame: RGBA, top row first (as in a PNG).
struct CapturedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  /// Pixel at (x, y) from the bottom left, as screen points count.
  Color At(int x, int y) const;
  bool empty() const { return rgba.empty(); }
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  /// The render system of the running engine (null without an engine).
  static RenderSystem* Get();

  void Render() override;
  void SceneLoaded(Scene& scene) override;

  /// The frame built last (also in headless runs).
  /// What this frame draws. A headless run builds it only when asked (nothing would draw it),
  /// from the state of the last frame.
  const RenderFrame& frame();
  /// True when frames are drawn with OpenGL.
  bool hasGL() const { return gl_ != nullptr; }
  /// The GL version string, empty without GL.
  std::string glVersion() const;
  /// Draw calls of the last frame drawn with GL (0 without GL).
  int drawCalls() const;

  /// Reads the pixels of the next frame drawn; false without GL.
  bool RequestCapture();
  /// The pixels of the last captured frame.
  const CapturedImage& capture() const { return capture_; }
  /// Captures the next frame and writes it to `file` as PNG once drawn.
  bool SaveScreenshot(const std::filesystem::path& file);
  /// A new file name in the persistent-data folder ("screenshot-<date>-<n>.png").
  static std::filesystem::path NextScreenshotPath();

  void AddOverlaySource(OverlaySource* source);
  void RemoveOverlaySource(OverlaySource* source);

  /// Builds the frame without drawing it (benchmarks, tests).
  void BuildFrame();

 private:
  void BuildView(Camera* cam, CameraView& view, bool collectCasters);
  void BuildShadowView(const CameraView& main);
  void ApplyQuality();

  Engine& engine_;
  RenderFrame frame_;
  bool frameStale_ = true;
  std::unique_ptr<GLRenderer> gl_;
  GameWindow* window_ = nullptr;
  bool glFailed_ = false;
  bool captureRequested_ = false;
  std::filesystem::path pendingScreenshot_;
  CapturedImage capture_;
  std::vector<OverlaySource*> overlays_;
  std::vector<Camera*> cameras_;
  int appliedVSync_ = -1;
};
