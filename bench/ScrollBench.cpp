// The cost of one frame while the level map scrolls: a vertical scroll view over 100 level
// buttons (each an image, a button and a label), joined in order by 99 connector lines that
// follow their ends every frame. Figures (a whole engine frame on a virtual 1280 x 720 screen
// with no drawing: scripts, the UI system's layout, events, meshes and batches):
//   BM_LevelMapGlideFrame  the scroll view gliding from one end of the map to the other;
//   BM_LevelMapDragFrame   a finger dragging the map up and down, moved every frame.
// Target: at most 1 ms per frame. `movedPerFrame` (canvas units) shows that the map moved.

#include "bench/BenchSupport.h"
#include "framework/ui/GameEngineScrollView.h"
#include "framework/ui/GameEngineUILineConnection.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int kLevels = 100;
/// Vertical distance between two level buttons (canvas units).
constexpr float kRowHeight = 160;

Widget* Child(Widget* parent, const std::string& name, Vector2 size) {
  Widget* w = Widget::Create(name);
  w->transform().SetParent(&parent->transform(), false);
  w->AddComponent<RectTransform>()->sizeDelta = size;
  return w;
}

struct LevelMap {
  BenchEngine bench;
  GameEngineScrollView* view = nullptr;
  RectTransform* content = nullptr;

  LevelMap() {
    Engine& engine = bench.StartOnScreen(1280, 720);
    Widget::Create("EventSystem")->AddComponent<EventSystem>();
    Widget* canvas = Widget::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // The map fills the screen; its content hangs in the middle of the viewport.
    Widget* scroll = Child(canvas, "Map", {1280, 720});
    scroll->AddComponent<Image>();  // the map's background takes the touches between buttons
    Widget* viewport = Child(scroll, "Viewport", {0, 0});
    viewport->GetComponent<RectTransform>()->Stretch();
    viewport->AddComponent<RectMask2D>();
    Widget* c = Child(viewport, "Content", {1280, kLevels * kRowHeight});
    content = c->GetComponent<RectTransform>();
    // The buttons wind left and right down the map; a line joins each to the one before.
    Widget* previous = nullptr;
    for (int i = 0; i < kLevels; ++i) {
      Widget* button = Child(c, "Level" + std::to_string(i + 1), {110, 110});
      RectTransform* rt = button->GetComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = {0, 1};
      rt->anchoredPosition = {320.0f + 640.0f * static_cast<float>(i % 3) * 0.5f,
                              -(static_cast<float>(i) + 0.5f) * kRowHeight};
      button->AddComponent<Image>();
      button->AddComponent<Button>();
      Widget* label = Child(button, "Label", {0, 0});
      label->GetComponent<RectTransform>()->Stretch();
      Text* text = label->AddComponent<Text>();
      text->text = std::to_string(i + 1);
      text->raycastTarget = false;
      if (previous) {
        Widget* line = Child(c, "Line" + std::to_string(i), {10, 10});
        line->transform().SetSiblingIndex(0);  // lines under the buttons
        auto* l = line->AddComponent<GameEngineUILineConnection>();
        l->from = previous->GetComponent<RectTransform>();
        l->to = rt;
        l->Width = 6;
        l->raycastTarget = false;
      }
      previous = button;
    }
    auto* sr = scroll->AddComponent<ScrollRect>();
    sr->viewport = viewport->GetComponent<RectTransform>();
    sr->content = content;
    sr->horizontal = false;
    sr->vertical = true;
    view = scroll->AddComponent<GameEngineScrollView>();
    engine.RunFrames(3);
  }
  Engine& engine() { return bench.engine(); }
  /// One frame; returns how far the content moved in it.
  float Frame() {
    const float before = content->anchoredPosition.y;
    engine().RunFrames(1);
    return std::fabs(content->anchoredPosition.y - before);
  }
};

void BM_LevelMapGlideFrame(benchmark::State& state) {
  LevelMap map;
  // Glides between the two ends of the map, 10 000 units apart (a glide of about 3 s).
  const float end = 5000;
  map.view->scrollSpeed = 3;
  double moved = 0;
  for (auto _ : state) {
    if (!map.view->lerp) {
      map.view->lerpTarget = {0, map.content->anchoredPosition.y > 0 ? -end : end};
      map.view->lerp = true;
    }
    moved += map.Frame();
  }
  state.counters["levels"] = kLevels;
  state.counters["movedPerFrame"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelMapGlideFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelMapDragFrame(benchmark::State& state) {
  LevelMap map;
  // A finger down in the middle of the screen, moving 8 pixels a frame, turning every 60.
  float y = 360;
  float step = 8;
  int frames = 0;
  Input::InjectPointer(true, 640, y);
  map.engine().RunFrames(1);
  double moved = 0;
  for (auto _ : state) {
    if (++frames % 60 == 0) step = -step;
    y += step;
    Input::InjectPointerMove(640, y);
    moved += map.Frame();
  }
  Input::InjectPointer(false, 640, y);
  map.engine().RunFrames(1);
  state.counters["levels"] = kLevels;
  state.counters["movedPerFrame"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelMapDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
