#include "platform/render/QualitySettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(QualitySettingsPixelRatio, TheScreensRatioIsCappedByTheQualityLevel) {
  // A phone's screen has three pixels to a CSS pixel; a low quality level must not draw them all.
  struct Case {
    int level;
    double screen;
    float expected;
  } cases[] = {
      // A phone at each level.
      {0, 3, 1},
      {1, 3, 2},
      {2, 3, 3},
      // A plain desktop screen: never more than it has.
      {0, 1, 1},
      {1, 1, 1},
      {2, 1, 1},
      // Below the cap it is the screen's; above, the cap; a zoomed-out page keeps its smaller ratio.
      {1, 1.5, 1.5f},
      {2, 4, 3},
      {0, 0.5, 0.5f},
      // No ratio known.
      {2, 0, 1},
      {2, -2, 1},
      {2, std::numeric_limits<double>::quiet_NaN(), 1},
      {2, std::numeric_limits<double>::infinity(), 1},
  };
  for (const Case& c : cases) {
    const QualitySettings q = QualitySettings::Preset(c.level);
    EXPECT_FLOAT_EQ(q.PixelRatio(c.screen), c.expected) << "level " << c.level << ", screen ratio " << c.screen;
  }
}

TEST(QualitySettingsPixelRatio, SwitchingTheLevelSwitchesTheCap) {
  // The options menu switches the level at run time: the page's ratio follows it.
  const QualitySettings before = QualitySettings::Current();
  QualitySettings::SetQualityLevel(0);
  EXPECT_FLOAT_EQ(QualitySettings::Current().PixelRatio(3), 1);
  QualitySettings::SetQualityLevel(2);
  EXPECT_FLOAT_EQ(QualitySettings::Current().PixelRatio(3), 3);
  QualitySettings::Current() = before;
}

}  // namespace
