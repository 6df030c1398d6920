#pragma once
// A canvas (scale 1 over the 1280 x 720 test screen, canvas centre = screen centre) with a
// scroll rect in the middle of the screen: a viewport that fills it and clips, and content
// anchored and pivoted in the middle of the viewport, holding equal items placed from its
// top left corner as the layout groups place them. Frames step at the fixed 1/60 s.

#include "framework/ui/ScrollViewInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UiCanvasFixture.h"

#include <string>
#include <vector>

class ScrollViewTest : public UiCanvasTest {
 protected:
  void TearDown() override { ScrollViewInput::SetQueries({}); }

  /// Builds the scroll rect with `count` items of `item` size (each an image with a button
  /// child "Button"), side by side along the scroll axis; the content is as long as the items.
  template <typename T = ScrollRect>
  T* MakeScroll(bool vertical, Vector2 viewSize, int count, Vector2 item) {
    scroll = Make("Scroll", nullptr, viewSize);
    Add<Image>(scroll)->color = Color(0, 0, 0, 0.2f);
    viewport = Make("Viewport", scroll);
    RT(viewport)->Stretch();
    Add<RectMask2D>(viewport);
    const float length = static_cast<float>(count) * (vertical ? item.y : item.x);
    content = Make("Content", viewport, vertical ? Vector2(item.x, length) : Vector2(length, item.y));
    items.clear();
    for (int i = 0; i < count; ++i) items.push_back(AddItem(i, vertical, item));
    auto* sr = Add<T>(scroll);
    sr->viewport = RT(viewport);
    sr->content = RT(content);
    sr->horizontal = !vertical;
    sr->vertical = vertical;
    return sr;
  }

  /// Item `i`: anchored at the content's top left, its centre (i + 0.5) items along.
  Widget* AddItem(int i, bool vertical, Vector2 item) {
    Widget* w = Make("Item" + std::to_string(i), content, item);
    RectTransform* rt = RT(w);
    rt->anchorMin = rt->anchorMax = {0, 1};
    const float along = (static_cast<float>(i) + 0.5f) * (vertical ? item.y : item.x);
    rt->anchoredPosition = vertical ? Vector2(item.x * 0.5f, -along) : Vector2(along, -item.y * 0.5f);
    Add<Image>(w);
    Widget* b = Make("Button", w, item * 0.5f);
    Add<Image>(b);
    Add<Button>(b);
    return w;
  }

  /// The content's anchored position along the scroll axis.
  float ContentAt(int axis) const { return RT(content)->anchoredPosition[axis]; }
  void Select(Widget* w) { events->SetSelectedGameObject(w); }
  Vector2 ScrollCentre() const { return ScreenCentre(scroll); }

  Widget* scroll = nullptr;
  Widget* viewport = nullptr;
  Widget* content = nullptr;
  std::vector<Widget*> items;
};
