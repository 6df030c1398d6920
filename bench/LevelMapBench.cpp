// The level selection map of the game with 100 levels: the game's own map template, its
// buttons continued to ButtonLevel100 along the same wave and joined by 99 connector lines,
// in a menu scene on a virtual 1280 x 720 screen (headless: no drawing). Figures:
//   BM_LevelMapOpenFirstFrame  the click that opens the map and the first frame after it,
//                              with the map's objects waking for the first time (every button
//                              reads its level's progress); target at most 8 ms CPU;
//   BM_LevelMapGlideFrame      a frame while the opened map glides from one end to the other;
//   BM_LevelMapDragFrame       a frame while a finger drags the map left and right.
// Target for the scrolling frames: at most 1 ms each.

#include "bench/BenchSupport.h"
#include "flow/MenuGameMode.h"
#include "flow/MenuManager.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/ui/GameEngineScrollView.h"
#include "framework/ui/GameEngineUILineConnection.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "progress/PlayerProfile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr int kLevels = 100;
/// The wave of the shipped map: distance between buttons and their heights in turn.
constexpr float kSpacing = 210;
constexpr float kWave[] = {-100, -205, -310, -205};

const char* kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "MenuManager", "components": [{"type": "MenuManager", "menuLevel": {"ref": "Canvas/MenuLevel"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"},
     {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1136, 640], "matchWidthOrHeight": 1}],
   "children": [{"template": "MenuLevel"}, {"template": "MenuLevelLoading"}]}]})";

Widget* Below(Widget* w, const char* path) {
  Transform* t = w->transform().Find(path);
  if (!t) throw std::runtime_error(std::string("LevelMapBench: no ") + path);
  return t->widget();
}

struct HundredLevelMap {
  BenchEngine bench;
  MenuManager* manager = nullptr;
  MenuGameMode* menu = nullptr;
  GameEngineScrollView* view = nullptr;
  RectTransform* content = nullptr;

  HundredLevelMap() {
    nlohmann::json scenes = {"Menu"};
    for (int n = 1; n <= kLevels; ++n) scenes.push_back("Level_" + std::to_string(n));
    bench.WriteContent("build.json", nlohmann::json{{"scenes", scenes}}.dump());
    bench.WriteContent("scenes/MapBench.json", kScene);
    EngineOptions options;
    options.screenWidth = 1280;
    options.screenHeight = 720;
    bench.Start(options);
    Screen::SetSize(1280, 720);
    // Half the levels done, every other one with a star.
    PlayerProfile* profile = PlayerProfile::Instance();
    for (int n = 1; n <= kLevels / 2; ++n) {
      profile->LevelUnlock("Level_" + std::to_string(n), false);
      if (n % 2) profile->SetLevelStars("Level_" + std::to_string(n), 1 + n % 3);
    }
    Load();
  }

  /// Loads the menu scene afresh, its map not yet woken, and continues its buttons to 100.
  void Load() {
    const std::string error = bench.engine().scenes().LoadSceneNow("MapBench");
    if (!error.empty()) throw std::runtime_error(error);
    manager = Widget::Find("MenuManager")->GetComponent<MenuManager>();
    Widget* map = Widget::Find("Canvas")->transform().Find("MenuLevel")->widget();
    menu = map->GetComponent<MenuGameMode>();
    view = Below(map, "Map")->GetComponent<GameEngineScrollView>();
    Widget* contentObject = Below(map, "Map/Viewport/Content");
    content = RectTransform::Of(contentObject);
    Widget* lines = Below(map, "Map/Viewport/Lines");
    Widget* lastButton = Below(contentObject, "ButtonLevel20");
    Widget* lastLine = Below(lines, "Line20");
    Widget* previous = lastButton;
    for (int n = 21; n <= kLevels; ++n) {
      Widget* button = Instantiate(lastButton, &contentObject->transform());
      button->name = "ButtonLevel" + std::to_string(n);
      RectTransform::Of(button)->anchoredPosition = {150 + static_cast<float>(n - 1) * kSpacing, kWave[(n - 1) % 4]};
      Widget* line = Instantiate(lastLine, &lines->transform());
      line->name = "Line" + std::to_string(n);
      auto* connection = line->GetComponent<GameEngineUILineConnection>();
      connection->from = RectTransform::Of(previous);
      connection->to = RectTransform::Of(button);
      previous = button;
    }
    content->sizeDelta.x = 300 + static_cast<float>(kLevels - 1) * kSpacing;
    bench.engine().RunFrames(2);
  }
  Engine& engine() { return bench.engine(); }
  void Open() {
    manager->ShowMenu(menu, true, 0);
    engine().RunFrames(1);
  }
  float Frame() {
    const float before = content->anchoredPosition.x;
    engine().RunFrames(1);
    return std::fabs(content->anchoredPosition.x - before);
  }
};

void BM_LevelMapOpenFirstFrame(benchmark::State& state) {
  HundredLevelMap map;
  for (auto _ : state) {
    state.PauseTiming();
    map.Load();
    state.ResumeTiming();
    map.Open();
  }
  state.counters["levels"] = kLevels;
}
BENCHMARK(BM_LevelMapOpenFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LevelMapGlideFrame(benchmark::State& state) {
  HundredLevelMap map;
  map.Open();
  map.engine().RunFrames(120);
  // Between the two ends of the map (the content's travel is its length less the view's).
  const float viewLength = RectTransform::Of(map.content->widget()->transform().parent()->widget())->rect().width;
  const float end = (map.content->rect().width - viewLength) * 0.5f;
  map.view->scrollSpeed = 3;
  double moved = 0;
  for (auto _ : state) {
    if (!map.view->lerp) {
      map.view->lerpTarget = {map.content->anchoredPosition.x > 0 ? -end : end, 0};
      map.view->lerp = true;
    }
    moved += map.Frame();
  }
  state.counters["levels"] = kLevels;
  state.counters["movedPerFrame"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelMapGlideFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelMapDragFrame(benchmark::State& state) {
  HundredLevelMap map;
  map.Open();
  map.engine().RunFrames(120);
  // A finger on the map, moving 8 pixels a frame, turning every 60 frames.
  float x = 640;
  float step = 8;
  int frames = 0;
  Input::InjectPointer(true, x, 360);
  map.engine().RunFrames(1);
  double moved = 0;
  for (auto _ : state) {
    if (++frames % 60 == 0) step = -step;
    x += step;
    Input::InjectPointerMove(x, 360);
    moved += map.Frame();
  }
  Input::InjectPointer(false, x, 360);
  map.engine().RunFrames(1);
  state.counters["levels"] = kLevels;
  state.counters["movedPerFrame"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelMapDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
