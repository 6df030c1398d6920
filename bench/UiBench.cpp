// The UI toolkit's per-frame cost on a menu of 321 elements in nested layout groups: a
// vertical list (fitted to its content) of 20 rows, each a horizontal group of 5 buttons
// with an icon and a label. Figures:
//   BM_LayoutFromDirty      the four layout passes over the whole menu after its width
//                           changed (every size in it changes), plus placing the objects;
//   BM_UnchangedCanvasFrame the UI system's whole frame (refresh before events, events, and
//                           the refresh and batches before drawing) when nothing changed,
//                           without and with a mouse over the menu (hover tested each frame);
//   BM_OneTextChangedFrame  the same frame when one label's text changes every frame.

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

Widget* Child(Widget* parent, const std::string& name) {
  Widget* w = Widget::Create(name);
  w->transform().SetParent(&parent->transform(), false);
  w->AddComponent<RectTransform>();
  return w;
}

struct Menu {
  BenchEngine engine;
  Widget* root = nullptr;
  Text* label = nullptr;
  int elements = 0;

  Menu() {
    engine.StartOnScreen(1280, 720);
    Widget* c = Widget::Create("Canvas");
    c->AddComponent<Canvas>();
    root = Child(c, "List");
    ++elements;
    RectTransform* rrt = root->GetComponent<RectTransform>();
    rrt->sizeDelta = {1000, 100};
    auto* v = root->AddComponent<VerticalLayoutGroup>();
    v->padding = {10, 10, 10, 10};
    v->spacing = 8;
    v->childForceExpandHeight = false;
    auto* fit = root->AddComponent<ContentSizeFitter>();
    fit->verticalFit = FitMode::PreferredSize;
    for (int r = 0; r < 20; ++r) {
      Widget* row = Child(root, "Row" + std::to_string(r));
      ++elements;
      auto* h = row->AddComponent<HorizontalLayoutGroup>();
      h->spacing = 6;
      h->childForceExpandHeight = false;
      for (int b = 0; b < 5; ++b) {
        Widget* button = Child(row, "Button" + std::to_string(b));
        button->AddComponent<Image>();
        button->AddComponent<Button>();
        auto* e = button->AddComponent<LayoutElement>();
        e->minWidth = 80;
        e->preferredWidth = 150;
        e->preferredHeight = 40;
        e->flexibleWidth = 1;
        Widget* icon = Child(button, "Icon");
        icon->GetComponent<RectTransform>()->sizeDelta = {24, 24};
        icon->AddComponent<Image>()->raycastTarget = false;
        Widget* text = Child(button, "Label");
        text->GetComponent<RectTransform>()->Stretch();
        label = text->AddComponent<Text>();
        label->text = "Level " + std::to_string(r * 5 + b + 1);
        label->raycastTarget = false;
        elements += 3;
      }
    }
    engine->RunFrames(3);
  }
};

void BM_LayoutFromDirty(benchmark::State& state) {
  Menu m;
  RectTransform* rt = m.root->GetComponent<RectTransform>();
  float width = 1000;
  for (auto _ : state) {
    width = width == 1000 ? 900 : 1000;
    rt->SetSizeDelta({width, rt->sizeDelta.y});
    LayoutRebuilder::MarkLayoutForRebuild(rt);
    LayoutRebuilder::RebuildMarked();
  }
  state.counters["elements"] = m.elements;
}
BENCHMARK(BM_LayoutFromDirty)->Unit(benchmark::kMicrosecond);

void BM_UnchangedCanvasFrame(benchmark::State& state) {
  Menu m;
  UISystem* ui = UISystem::Get();
  std::vector<const OverlayBatch*> out;
  const auto batches = ui->batchRebuilds();
  const auto layouts = LayoutRebuilder::rebuildCount();
  for (auto _ : state) {
    ui->Layout();
    out.clear();
    ui->AppendOverlay(out);
    benchmark::DoNotOptimize(out.data());
  }
  // Nothing was rebuilt while measuring.
  state.counters["batchRebuilds"] = static_cast<double>(ui->batchRebuilds() - batches);
  state.counters["layoutRebuilds"] = static_cast<double>(LayoutRebuilder::rebuildCount() - layouts);
  state.counters["elements"] = m.elements;
}
BENCHMARK(BM_UnchangedCanvasFrame)->Unit(benchmark::kMicrosecond);

/// The same with a mouse over the menu: its hover is tested every frame.
void BM_UnchangedCanvasFrameWithMouse(benchmark::State& state) {
  Menu m;
  Input::InjectPointerMove(500, 400);
  m.engine->RunFrames(2);
  UISystem* ui = UISystem::Get();
  std::vector<const OverlayBatch*> out;
  for (auto _ : state) {
    ui->Layout();
    out.clear();
    ui->AppendOverlay(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_UnchangedCanvasFrameWithMouse)->Unit(benchmark::kMicrosecond);

void BM_OneTextChangedFrame(benchmark::State& state) {
  Menu m;
  UISystem* ui = UISystem::Get();
  std::vector<const OverlayBatch*> out;
  int n = 0;
  for (auto _ : state) {
    m.label->text = (++n % 2) ? "Level 99" : "Level 100";
    ui->Layout();
    out.clear();
    ui->AppendOverlay(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_OneTextChangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
