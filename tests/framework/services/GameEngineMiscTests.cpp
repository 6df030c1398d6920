/*
 * Exercises the static helpers of GameEngineMisc, which parse lists, vectors and versions, write
 * times as text, store textures, edit the widget tree and convert animation curves. Helpers that
 * come in opposite pairs are checked by going there and back. Cases that touch widgets, the camera
 * or the persistent folder run on an engine fixture, whose env moves time on by frames. A
 * LogCapture has to exist before the call whose messages it counts.
 */
#include "framework/services/GameEngineMinMaxRange.h"
#include "framework/services/GameEngineMisc.h"
#include "framework/services/KeyframeAttribute.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureTexture.h"
#include "platform/render/Camera.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale>
#include <random>

namespace {

using Misc = GameEngineMisc;

TEST(GameEngineMiscTest, CommaSeparatedListsMatchIgnoringBlanksAndCase) {
  struct Case {
    const char* list;
    const char* match;
    bool expected;
  };
  // Blanks are dropped from the list, even inside an entry, but not from the text searched for, so
  // " game" finds nothing. Entries match as a whole: "Menu" does not match "MenuMain".
  const Case cases[] = {{"MenuMain, Game", "game", true},
                        {"MenuMain, Game", " game", false},
                        {"", "", false},
                        {"All", "all", true},
                        {"Menu Level,Game", "MenuLevel", true},
                        {"MenuMain", "Menu", false},
                        {"a,b,c", "C", true}};
  for (const Case& c : cases) EXPECT_EQ(Misc::CommaSeparatedStringMatches(c.list, c.match), c.expected) << c.list;
  // An empty list must not leave a leading comma.
  EXPECT_EQ(Misc::AddStringList("", "a"), "a");
  EXPECT_EQ(Misc::AddStringList("a", "b"), "a,b");
}

TEST(GameEngineMiscTest, Vector2FromStringReadsTwoNumbersWhateverTheLocale) {
  // Under a locale with a decimal comma, for the C library and C++ streams alike.
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The text returned by setlocale may be overwritten by the next call, so it is copied before the
  // locale changes.
  std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing: run scripts/setup";
  std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  auto v = Misc::Vector2FromString("1.5, 2");
  auto w = Misc::Vector2FromString("  -3 ,4.25 ");
  // Both locales are put back before the first assertion on the results, since a failing ASSERT
  // leaves the test at once and would pass the decimal comma on to later tests. The C++ one goes
  // first because setting a named global locale also changes the C locale.
  std::locale::global(previous);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, Vector2(1.5f, 2.0f));
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, Vector2(-3.0f, 4.25f));

  LogCapture log;
  for (const char* bad : {"", "5", "1,", ",2", "a,b", "1;2"}) EXPECT_FALSE(Misc::Vector2FromString(bad)) << bad;
  // One warning for each of the six bad texts.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Vector2FromString"), 6);
}

TEST(GameEngineMiscTest, ClanTagsAreRemoved) {
  EXPECT_EQ(Misc::MakeClanNeutralName("[ABC] Player"), "Player");
  // Tags are cut out wherever they stand, and blanks at the ends go too. Brackets in the wrong
  // order form no tag and stay.
  EXPECT_EQ(Misc::MakeClanNeutralName("Pl[x]ay[y]er "), "Pler");
  EXPECT_EQ(Misc::MakeClanNeutralName("  Name  "), "Name");
  EXPECT_EQ(Misc::MakeClanNeutralName("]odd["), "]odd[");
}

TEST(GameEngineMiscTest, TimeTexts) {
  // A started minute counts as a full one, so 61 seconds make 2.
  EXPECT_EQ(Misc::GetMins(61), "2 min");
  EXPECT_EQ(Misc::GetMins(60), "1 min");
  EXPECT_EQ(Misc::GetMins(0), "0 min");
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
  EXPECT_EQ(Misc::SecondsToReadableString(90061), "1 Day, 01:01:01");
  EXPECT_EQ(Misc::SecondsToReadableString(3661), "01:01:01");
  EXPECT_EQ(Misc::SecondsToReadableString(2 * 86400 + 5), "2 Days, 00:00:05");
  EXPECT_EQ(Misc::SecondsToReadableDayHoursString(90000), "1d, 1h");
  EXPECT_EQ(Misc::SecondsToReadableDayHoursString(86400), "1d");
  // Hours that come to zero are left out, and the 59 odd seconds do not add an hour.
  EXPECT_EQ(Misc::SecondsToReadableDayHoursString(172800 + 59), "2d");
  EXPECT_EQ(Misc::SecondsToReadableDayHoursString(7200), "2h");
  // Half an hour still shows as 1h rather than 0h.
  EXPECT_EQ(Misc::SecondsToReadableDayHoursString(1800), "1h");
}

TEST(GameEngineMiscTest, RemainingTimeShowsTheTwoLargestUnits) {
  // From an hour up the second unit is rounded up: 3601 is one hour and one second, and the second
  // becomes "1 min"; likewise 86401 gives "1 day, 1 hour". A second unit of exactly zero is left
  // out, and zero or negative time reads "now".
  const std::pair<double, const char*> cases[] = {
      {0, "now"},
      {-5, "now"},
      {1, "1 sec"},
      {59, "59 secs"},
      {60, "1 min"},
      {61, "1 min, 1 sec"},
      {62, "1 min, 2 secs"},
      {120, "2 mins"},
      {121, "2 mins, 1 sec"},
      {125, "2 mins, 5 secs"},
      {3600, "1 hour"},
      {3601, "1 hour, 1 min"},
      {3660, "1 hour, 1 min"},
      {3720, "1 hour, 2 mins"},
      {7200, "2 hours"},
      {7201, "2 hours, 1 min"},
      {7320, "2 hours, 2 mins"},
      {86400, "1 day"},
      {86401, "1 day, 1 hour"},
      {90000, "1 day, 1 hour"},
      {97200, "1 day, 3 hours"},
      {172800, "2 days"},
      {172801, "2 days, 1 hour"},
      {180000, "2 days, 2 hours"},
  };
  for (auto [s, text] : cases) EXPECT_EQ(Misc::SecondsToRemainingTimeString(s), text) << s;
}

TEST(GameEngineMiscTest, VersionsCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> expected;
  };
  // Parts compare as numbers, so 1.2 is below 1.10 although it sorts after it as text. Missing
  // parts count as 0. A version needs two to four numbers without a sign; anything else gives no
  // result instead of a guess.
  const Case cases[] = {{"1.2", "1.10", -1},          {"1.10", "1.9", 1},
                        {"1.0", "1.0.0", 0},          {"2.0.1", "2.0.0.9", 1},
                        {"1.0.0.1", "1.0.0.1", 0},    {"1", "1.0", std::nullopt},
                        {"1.a", "1.0", std::nullopt}, {"1.0.0.0.0", "1.0", std::nullopt},
                        {"", "1.0", std::nullopt},    {"-1.0", "1.0", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Misc::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

class GameEngineMiscEngineTest : public EngineTest {};

TEST_F(GameEngineMiscEngineTest, TheBuildVersionComparesWithAGivenOne) {
  // The built-in build configuration has the game version 1.0.0.
  EXPECT_TRUE(Misc::IsVersionGreaterOrEqual("1.0"));
  EXPECT_TRUE(Misc::IsVersionGreaterOrEqual("0.9.9"));
  EXPECT_FALSE(Misc::IsVersionGreaterOrEqual("1.0.1"));
  EXPECT_TRUE(Misc::IsVersionLowerOrEqual("1.0.1"));
  EXPECT_FALSE(Misc::IsVersionLowerOrEqual("0.9"));
  LogCapture log;
  // A text that is no version answers false and logs a warning, so false alone does not mean that
  // the build is older.
  EXPECT_FALSE(Misc::IsVersionGreaterOrEqual("latest"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "cannot compare"), 1);
}

TEST_F(GameEngineMiscEngineTest, TheMainCameraWorldRectangleHasItsTopEdgeInY) {
  // Without a main camera the result is an empty rectangle.
  EXPECT_EQ(Misc::GetMainCameraWorldRect(), Rect{});
  Widget* w = Widget::Create("Main Camera");
  w->tag = "MainCamera";
  auto* camera = w->AddComponent<Camera>();
  camera->orthographic = true;
  // The size is half the visible height: the height is 10 and, at aspect 2, the width 20. Around
  // (3, 4) that puts the left edge at 3 - 10 = -7 and the top at 4 + 5 = 9.
  camera->orthographicSize = 5;
  camera->aspectOverride = 2;
  w->transform().SetPosition({3, 4, -10});
  EXPECT_EQ(Misc::GetMainCameraWorldRect(), (Rect{-7, 9, 20, 10}));
}

// Random bytes hardly compress, so the encoded size follows the number of pixels, which the
// scaling test relies on. The fixed seed makes the picture the same on each run.
std::shared_ptr<Texture> Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  Picture p(w, h);
  for (auto& b : p.mutablePixels()) b = static_cast<std::uint8_t>(rng());
  return PictureTexture::ToTexture(p);
}

TEST_F(GameEngineMiscEngineTest, TexturesSaveLoadAndDisappearInThePersistentFolder) {
  auto t = Noise(6, 5, 1);
  ASSERT_TRUE(Misc::SaveTextureToFile(*t, "shot.png"));
  EXPECT_TRUE(Files::Exists(Paths::PersistentData() / "shot.png"));
  auto back = Misc::LoadTextureFromFile("shot.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 6);
  // Comparing exact bytes works because PNG keeps pixels without loss, alpha included.
  EXPECT_EQ(back->pixels(), t->pixels());
  Misc::RemoveTexture("shot.png");
  EXPECT_FALSE(Misc::LoadTextureFromFile("shot.png"));
  Misc::RemoveTexture("never-there.png");  // errors are ignored
}

TEST_F(GameEngineMiscEngineTest, TextureToStringScalesACopyDownUntilItFits) {
  const auto original = Noise(64, 64, 2);
  const std::vector<std::uint8_t> before = original->pixels();
  auto full = Misc::TextureToString(*original);
  ASSERT_TRUE(full);
  auto back = Misc::StringToTexture(*full);
  ASSERT_TRUE(back);
  // Without a limit in the way, the text carries the full picture unchanged.
  EXPECT_EQ(back->pixels(), original->pixels());

  const int limit = static_cast<int>(full->size() * 2 / 3);  // the full text is 1.5 times the limit
  LogCapture log;
  auto small = Misc::TextureToString(*original, PictureFormat::RGBA32, false, limit);
  ASSERT_TRUE(small);
  EXPECT_LE(small->size(), static_cast<std::size_t>(limit));
  auto decoded = Misc::StringToTexture(*small);
  ASSERT_TRUE(decoded);
  EXPECT_LE(decoded->width(), 57);
  EXPECT_EQ(decoded->width(), decoded->height());
  // Scaling has to work on a copy: the caller's texture keeps both its pixels and its size.
  EXPECT_EQ(original->pixels(), before);
  EXPECT_EQ(original->width(), 64);
  EXPECT_EQ(log.Count(LogLevel::Info, "image was too big, scaled down by"), 1);
  // Ten characters are too few for any picture, so scaling has to give up and return nothing
  // rather than go on forever.
  EXPECT_FALSE(Misc::TextureToString(*original, PictureFormat::RGBA32, false, 10));
  EXPECT_FALSE(Misc::TextureToString(Texture(0, 0)));
}

TEST_F(GameEngineMiscEngineTest, TextureToStringNeverScalesASideToZeroPixels) {
  // A flat 5 x 1 strip: every scaled copy compresses alike, and the one-pixel copy fits.
  const Texture strip(5, 1, Color(0.04f, 0.8f, 0.12f, 1));
  std::vector<std::uint8_t> onePixel =
      PictureCodec::EncodePng(PictureTexture::ToPicture(Texture(1, 1, Color(0.04f, 0.8f, 0.12f, 1))));
  // Base64 turns each started group of 3 bytes into 4 characters, so 70 bytes would need 24 groups
  // and 96 characters. This is exactly the length of the one-pixel text.
  const int limit = static_cast<int>(4 * ((onePixel.size() + 2) / 3));
  LogCapture log;
  auto text = Misc::TextureToString(strip, PictureFormat::RGBA32, false, limit);
  ASSERT_TRUE(text);
  auto decoded = Misc::StringToTexture(*text);
  ASSERT_TRUE(decoded);
  // The height is 1 from the start, so any factor below 1 would cut it to 0 unless it is held at
  // one pixel.
  EXPECT_EQ(decoded->height(), 1);
  EXPECT_GE(decoded->width(), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "TextureToString failed"), 0);
}

TEST_F(GameEngineMiscEngineTest, StringToTextureRefusesAnythingElseAndMakesSprites) {
  // The inputs fail at different stages: nothing to decode, characters outside base64, and valid
  // base64 whose bytes are no picture.
  EXPECT_FALSE(Misc::StringToTexture(""));
  EXPECT_FALSE(Misc::StringToTexture("!!!!"));
  EXPECT_FALSE(Misc::StringToTexture("aGVsbG8="));  // "hello"
  EXPECT_FALSE(Misc::StringToSprite("aGVsbG8="));
  // A limit of 0 means no limit, as no text could fit it otherwise. Only the size is checked
  // afterwards, since JPEG does not keep exact colours.
  auto jpeg = Misc::TextureToString(Texture(8, 4, Color(0.1f, 0.2f, 0.3f, 1)), PictureFormat::RGB24, true, 0);
  ASSERT_TRUE(jpeg);
  auto sprite = Misc::StringToSprite(*jpeg);
  ASSERT_TRUE(sprite);
  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 8, 4}));
  EXPECT_EQ(sprite->pivot, Vector2(0, 0));
}

TEST_F(GameEngineMiscEngineTest, AnAtlasSpriteSetsTheMaterialsTextureOffsetAndScale) {
  auto atlas = std::make_shared<Texture>(256, 128);
  auto sprite = Sprite::Create(atlas, Rect{64, 32, 32, 64});
  Material m;
  Misc::SpriteFromAtlasToMaterial(*sprite, m);
  EXPECT_EQ(m.mainTexture, atlas);
  // The pixel rectangle is divided by the atlas size: the offset is 64/256 and 32/128, the scale
  // 32/256 and 64/128.
  EXPECT_EQ(m.mainTextureOffset, Vector2(0.25f, 0.25f));
  EXPECT_EQ(m.mainTextureScale, Vector2(0.125f, 0.5f));
}

class Marker : public Component {};
REGISTER_COMPONENT(Marker) {}

TEST_F(GameEngineMiscEngineTest, DestroyChildWidgetsDetachesOnlyTheDestroyedChildren) {
  Widget* parent = Widget::Create("parent");
  Widget* keep = Widget::Create("keep");
  Widget* b = Widget::Create("b");
  Widget* c = Widget::Create("c");
  for (Widget* w : {keep, b, c}) w->transform().SetParent(&parent->transform());
  std::vector<std::string> unselected;
  // The handler is shared by the whole class and is told of each child about to go. It captures a
  // local vector by reference, so it must be cleared again before the test ends.
  Misc::removeFromInitialMenuSelectionHandler = [&](Widget* w) { unselected.push_back(w->name); };
  int n =
      Misc::DestroyChildWidgets(&parent->transform(), true, false, true, [](Widget* w) { return w->name != "keep"; });
  Misc::removeFromInitialMenuSelectionHandler = nullptr;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(unselected, (std::vector<std::string>{"b", "c"}));
  // The destroyed children are already detached here, before any frame has passed, so code that
  // counts children right after the call sees only the kept one.
  ASSERT_EQ(parent->transform().childCount(), 1);
  EXPECT_EQ(parent->transform().children()[0]->widget(), keep);
  EXPECT_TRUE(keep->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  // Destruction waits for the frame: b can still be read up to here, and the Ref turns empty once
  // the step has removed the widget.
  Ref<Widget> rb(b);
  env.Step();
  EXPECT_FALSE(rb);
}

TEST_F(GameEngineMiscEngineTest, DelayedDestroyAndDestroyByType) {
  Widget* parent = Widget::Create("parent");
  Widget* plain = Widget::Create("plain");
  Widget* marked = Widget::Create("marked");
  marked->AddComponent<Marker>();
  plain->transform().SetParent(&parent->transform());
  marked->transform().SetParent(&parent->transform());
  Ref<Widget> rm(marked), rp(plain);
  // Children are chosen by the component they carry, so plain is not counted and stays active.
  EXPECT_EQ(Misc::DestroyChildWidgetsOfType<Marker>(&parent->transform(), false, true), 1);
  env.Step();
  EXPECT_TRUE(rm);  // waits 0.1 s
  // Runs past the delay; the single step before was too short for it.
  env.engine().RunSeconds(0.2);
  EXPECT_FALSE(rm);
  EXPECT_TRUE(rp);
  EXPECT_TRUE(plain->activeSelf());
}

TEST_F(GameEngineMiscEngineTest, ComponentInJustChildrenLooksOneLevelDown) {
  Widget* root = Widget::Create("root");
  root->AddComponent<Marker>();
  Widget* first = Widget::Create("first");
  Widget* grandchild = Widget::Create("grandchild");
  Widget* second = Widget::Create("second");
  first->transform().SetParent(&root->transform());
  second->transform().SetParent(&root->transform());
  grandchild->transform().SetParent(&first->transform());
  grandchild->AddComponent<Marker>();
  // Neither the marker on the root itself nor the one on the grandchild counts, which sets this
  // apart from a search through the whole tree.
  EXPECT_EQ(Misc::GetComponentInJustChildren<Marker>(&root->transform()), nullptr);
  auto* m = second->AddComponent<Marker>();
  EXPECT_EQ(Misc::GetComponentInJustChildren<Marker>(&root->transform()), m);

  // The first argument is switched on and the listed widgets are switched off; null is skipped in
  // either place.
  Misc::EnableDisable(nullptr, {first, nullptr, second});
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  Misc::EnableDisable(first, {});
  EXPECT_TRUE(first->activeSelf());
}

TEST(GameEngineMiscCloneTest, DeepCloneGivesAnIndependentCopy) {
  std::vector<KeyframeAttribute> keys{{1, 0.3f, 2, 0.4f, 0.5f, 7}, {0, 0, 0, 0, 1, 8}};
  auto copy = Misc::DeepClone(keys);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, keys);
  (*copy)[0].value = 99;
  // The change to the copy did not reach the source, so the two share no storage.
  EXPECT_EQ(keys[0].value, 7);
  auto range = Misc::DeepClone(GameEngineMinMaxRange(1, 5));
  ASSERT_TRUE(range);
  EXPECT_EQ(*range, GameEngineMinMaxRange(1, 5));
}

TEST(GameEngineMiscCurveTest, ACurveBecomesKeyframesAndBackWithoutChangingItsShape) {
  // A linear and a stepped curve turned into keyframes and back sample the same everywhere,
  // since the keys carry the tangents the curve used.
  for (CurveInterpolation mode : {CurveInterpolation::Linear, CurveInterpolation::Step, CurveInterpolation::Smooth}) {
    SCOPED_TRACE(static_cast<int>(mode));
    AnimationCurve curve;
    curve.interpolation = mode;
    // The keys are unevenly spaced, with slopes of 4 and about -2.67, so a tangent taken from the
    // wrong side would show. AddKey reads one float per component through the pointer, here just
    // one.
    for (auto [t, v] : {std::pair{0.0f, 1.0f}, {0.5f, 3.0f}, {2.0f, -1.0f}}) curve.AddKey(t, &v);
    std::vector<KeyframeAttribute> keys = Misc::AnimationCurveToKeyFrames(&curve);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_FLOAT_EQ(keys[1].time, 0.5f);
    EXPECT_FLOAT_EQ(keys[1].value, 3);
    // At a weight of one third a weighted cubic segment has the same shape as an unweighted one,
    // so it suits keys that had no weights of their own.
    EXPECT_FLOAT_EQ(keys[1].inWeight, 1.0f / 3);
    auto back = Misc::KeyFramesToAnimationCurve(&keys);
    ASSERT_TRUE(back);
    // The samples start before the first key and end after the last, so the held ends are compared
    // too. 0.125 is exact in binary, so t lands precisely on the key times, where a stepped curve
    // jumps.
    for (float t = -0.5f; t <= 2.5f; t += 0.125f) {
      float a = 0, b = 0;
      curve.Sample(t, &a);
      back->Sample(t, &b);
      EXPECT_NEAR(a, b, 1e-5f) << "at " << t;
    }
    // And the keyframes of the copy are the keyframes it was made from.
    EXPECT_EQ(Misc::AnimationCurveToKeyFrames(&*back), keys);
  }
}

TEST(GameEngineMiscCurveTest, KeyframesAreSortedAndNothingGivesNothing) {
  // The last two fields are time and value, so the key at time 1 is listed before the one at time
  // 0 and has to be moved behind it.
  std::vector<KeyframeAttribute> keys{{0, 0.2f, 0, 0.1f, 1, 5}, {0, 0.3f, 0, 0.4f, 0, 2}};
  auto curve = Misc::KeyFramesToAnimationCurve(&keys);
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->keyCount(), 2);
  EXPECT_FLOAT_EQ(curve->times[0], 0);
  EXPECT_FLOAT_EQ(curve->values[0], 2);
  float v = 0;
  curve->Sample(0.5f, &v);
  EXPECT_NEAR(v, 3.5f, 1e-5f);  // flat tangents: halfway in value at half time
  // The weights survive the trip.
  auto again = Misc::AnimationCurveToKeyFrames(&*curve);
  ASSERT_EQ(again.size(), 2u);
  // The weights moved with their keys: 0.3 belonged to the second entry, which is now first.
  EXPECT_FLOAT_EQ(again[0].inWeight, 0.3f);
  EXPECT_FLOAT_EQ(again[1].outWeight, 0.1f);

  std::vector<KeyframeAttribute> none;
  // An empty list and a null pointer are treated alike, and the opposite direction answers null or
  // an empty curve with an empty list.
  EXPECT_FALSE(Misc::KeyFramesToAnimationCurve(&none));
  EXPECT_FALSE(Misc::KeyFramesToAnimationCurve(nullptr));
  EXPECT_TRUE(Misc::AnimationCurveToKeyFrames(nullptr).empty());
  AnimationCurve empty;
  EXPECT_TRUE(Misc::AnimationCurveToKeyFrames(&empty).empty());
  AnimationCurve position;
  // A keyframe holds a single value, so a curve with three components cannot be expressed and
  // gives no keyframes.
  position.components = 3;
  const float p[3] = {1, 2, 3};
  position.AddKey(0, p);
  EXPECT_TRUE(Misc::AnimationCurveToKeyFrames(&position).empty());
}

TEST(GameEngineMiscSchemeTest, ControlSchemeRoundTrips) {
  // The extremes are divided by 7, so the round trip is checked for values up to about 306 million
  // either way, not for the full range.
  for (std::int32_t v : {0, 1, -1, 12345, -98765, INT32_MAX / 7, INT32_MIN / 7}) {
    std::int32_t disguised = Misc::ApplyControlScheme(v);
    EXPECT_EQ(Misc::ResetControlScheme(disguised), v) << v;
  }
  EXPECT_NE(Misc::ApplyControlScheme(5), 5);
  // The float form drops the fraction before disguising, so 5.9 counts as 5 and not as 6.
  EXPECT_EQ(Misc::ApplyControlScheme(5.9f), Misc::ApplyControlScheme(5));
  // A float holds whole numbers without gaps only up to 16777216, so the trip through float is
  // checked with a small number.
  EXPECT_EQ(Misc::ResetControlScheme(static_cast<float>(Misc::ApplyControlScheme(100))), 100);
}

}  // namespace
