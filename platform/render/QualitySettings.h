#pragma once
// The renderer's quality settings: one record in force, three presets (0 Low, 1 Medium,
// 2 High). The quality service picks a level and may change single values afterwards; the
// render system applies them at the next frame (the window's vertical sync too).

#include <string>
#include <vector>

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };
enum class ShadowProjection { CloseFit = 0, StableFit = 1 };

struct QualitySettings {
  /// The preset these values came from (0..2).
  int level = 2;
  ShadowQuality shadows = ShadowQuality::All;
  /// Shadow map of 512, 1024, 2048 or 4096 texels square.
  ShadowResolution shadowResolution = ShadowResolution::High;
  /// StableFit snaps the shadow map to whole texels so shadows do not shimmer when the camera moves.
  ShadowProjection shadowProjection = ShadowProjection::StableFit;
  /// Shadow cascades asked for (0, 1, 2, 4); the renderer draws one.
  int shadowCascades = 1;
  /// Shadows are drawn up to this distance from the camera, world units.
  float shadowDistance = 60;
  /// Multisampling: 0 (off), 2, 4 or 8 samples.
  int antiAliasing = 2;
  /// 0: do not wait for the display; 1: every refresh; 2: every second one.
  int vSyncCount = 1;
  /// The 3D scene is drawn at this fraction of the screen size and scaled up (0.25..1); the UI
  /// is always drawn at full size.
  float renderScale = 1;
  /// Highest shader level of detail (0 no limit).
  int globalMaximumShaderLOD = 0;
  /// A browser page draws at most this many pixels per CSS pixel (a phone's screen has two or
  /// three): 1 at Low, 2 at Medium, 3 at High.
  float maxPixelRatio = 3;

  static QualitySettings& Current();
  /// The preset of a level (clamped to 0..2).
  static QualitySettings Preset(int level);
  /// Makes a preset current (render scale is kept: it belongs to the resolution setting).
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static int GetQualityLevel();
  /// "Low", "Medium", "High".
  static const std::vector<std::string>& names();
  /// Texels of a shadow map side.
  int shadowMapSize() const;
  /// Pixels per CSS pixel of a page on a screen of this device pixel ratio: the screen's,
  /// capped by maxPixelRatio; 1 when the screen reports none.
  float PixelRatio(double devicePixelRatio) const;
};
