/*
 * Holds one quality record for the whole process, which starts as the High preset. Choosing a
 * level replaces the record in place, so references to it stay valid, and single values changed
 * since are lost except render scale and vertical sync.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

QualitySettings& QualitySettings::Current() {
  static QualitySettings q = Preset(2);
  return q;
}

QualitySettings QualitySettings::Preset(int level) {
  // Fields the switch does not set keep the struct's defaults at every level.
  QualitySettings q;
  q.level = std::clamp(level, 0, 2);
  switch (q.level) {
    case 0:
      q.shadows = ShadowQuality::Disable;
      q.shadowResolution = ShadowResolution::Low;
      q.shadowDistance = 30;
      q.antiAliasing = 0;
      q.maxPixelRatio = 1;
      break;
    case 1:
      q.shadows = ShadowQuality::HardOnly;
      q.shadowResolution = ShadowResolution::Medium;
      q.shadowDistance = 45;
      q.antiAliasing = 0;
      q.maxPixelRatio = 2;
      break;
    default:
      q.shadows = ShadowQuality::All;
      q.shadowResolution = ShadowResolution::High;
      q.shadowDistance = 60;
      q.antiAliasing = 2;
      q.maxPixelRatio = 3;
      break;
  }
  return q;
}

void QualitySettings::SetQualityLevel(int level, bool) {
  QualitySettings& cur = Current();
  // Saved first, because the assignment below overwrites the whole record.
  float scale = cur.renderScale;
  int vsync = cur.vSyncCount;
  cur = Preset(level);
  cur.renderScale = scale;
  cur.vSyncCount = vsync;
}

int QualitySettings::GetQualityLevel() { return Current().level; }

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n{"Low", "Medium", "High"};
  return n;
}

int QualitySettings::shadowMapSize() const {
  switch (shadowResolution) {
    case ShadowResolution::Low:
      return 512;
    case ShadowResolution::Medium:
      return 1024;
    case ShadowResolution::High:
      return 2048;
    default:
      return 4096;
  }
}

float QualitySettings::PixelRatio(double devicePixelRatio) const {
  // The negated test also catches NaN, for which every comparison is false.
  if (!(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) return 1;
  const double cap = maxPixelRatio > 0 ? maxPixelRatio : 1;
  // With a cap of 2, a ratio of 3 becomes 2 and 1.5 stays 1.5.
  return static_cast<float>(std::min(devicePixelRatio, cap));
}
