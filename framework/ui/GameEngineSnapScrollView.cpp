/*
 * Turns positions of the content into pages and back. RebuildContent measures the scroll rect and
 * fills the page positions the other methods read; LateUpdate calls it when something changed,
 * then advances a running glide. Buttons, drags and outside callers end in ScrollToIntern, which
 * sets the normalized position at once or has GlideTo store a target that Glide approaches frame
 * by frame. PageChanged stores the page reached by a move and raises onPageChange. While pages is
 * 0, ScrollTo does nothing.
 */
#include "framework/ui/GameEngineSnapScrollView.h"

#include "framework/ui/GameEngineScrollIndicators.h"
#include "framework/ui/IGameEngineSnapScrollViewSelection.h"
#include "framework/ui/ScrollViewInput.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(GameEngineSnapScrollView) {
  t.Base<UIBehaviour>();
  t.Field("selectionInterface", &GameEngineSnapScrollView::selectionInterface);
  t.Field("onPageChange", &GameEngineSnapScrollView::onPageChange);
  t.Field("itemsVisibleAtOnce", &GameEngineSnapScrollView::itemsVisibleAtOnce);
  t.Field("itemsPerPage", &GameEngineSnapScrollView::itemsPerPage);
  t.Field("autoLayoutChildren", &GameEngineSnapScrollView::autoLayoutChildren);
  t.Field("cachedAutoLayoutChildren", &GameEngineSnapScrollView::cachedAutoLayoutChildren);
  t.Field("useFastSwipe", &GameEngineSnapScrollView::useFastSwipe);
  t.Field("fastSwipeThreshold", &GameEngineSnapScrollView::fastSwipeThreshold);
  t.Field("lerpSpeed", &GameEngineSnapScrollView::lerpSpeed);
  t.Field("selectedPage", &GameEngineSnapScrollView::selectedPage);
  t.Field("scrollIndicators", &GameEngineSnapScrollView::scrollIndicators);
  t.Field("countItems", &GameEngineSnapScrollView::countItems);
  t.Field("pages", &GameEngineSnapScrollView::pages);
  t.Field("scrollRect", &GameEngineSnapScrollView::scrollRect);
  t.Field("scrollRectTransform", &GameEngineSnapScrollView::scrollRectTransform);
  t.Field("contentRectTransform", &GameEngineSnapScrollView::contentRectTransform);
  t.Field("cachedScrollRectSize", &GameEngineSnapScrollView::cachedScrollRectSize);
  t.Field("lerp", &GameEngineSnapScrollView::lerp);
  t.Field("lerpTarget", &GameEngineSnapScrollView::lerpTarget);
  t.Field("startDrag", &GameEngineSnapScrollView::startDrag);
  t.Field("positionOnDragStart", &GameEngineSnapScrollView::positionOnDragStart);
  t.Field("pageOnDragStart", &GameEngineSnapScrollView::pageOnDragStart);
  t.Field("fastSwipeTimer", &GameEngineSnapScrollView::fastSwipeTimer);
  t.Field("fastSwipeCounter", &GameEngineSnapScrollView::fastSwipeCounter);
  t.Field("fastSwipeTarget", &GameEngineSnapScrollView::fastSwipeTarget);
  t.Field("fastSwipe", &GameEngineSnapScrollView::fastSwipe);
  t.Field("pagesAnchorPosition", &GameEngineSnapScrollView::pagesAnchorPosition);
  t.Field("contentMinPosition", &GameEngineSnapScrollView::contentMinPosition);
  t.Field("contentMaxPosition", &GameEngineSnapScrollView::contentMaxPosition);
  t.Field("contentSize", &GameEngineSnapScrollView::contentSize);
  t.Field("itemSize", &GameEngineSnapScrollView::itemSize);
  t.Field("horizontal", &GameEngineSnapScrollView::horizontal);
  t.Field("buttonAxisScrollLeft", &GameEngineSnapScrollView::buttonAxisScrollLeft);
  t.Field("buttonAxisScrollRight", &GameEngineSnapScrollView::buttonAxisScrollRight);
  t.Field("buttonAxisScrollLeftEnabled", &GameEngineSnapScrollView::buttonAxisScrollLeftEnabled);
  t.Field("buttonAxisScrollRightEnabled", &GameEngineSnapScrollView::buttonAxisScrollRightEnabled);
  t.Field("buttonAxisSelectLeft", &GameEngineSnapScrollView::buttonAxisSelectLeft);
  t.Field("buttonAxisSelectRight", &GameEngineSnapScrollView::buttonAxisSelectRight);
  t.Field("buttonAxisSelectLeftEnabled", &GameEngineSnapScrollView::buttonAxisSelectLeftEnabled);
  t.Field("buttonAxisSelectRightEnabled", &GameEngineSnapScrollView::buttonAxisSelectRightEnabled);
  t.Field("autoscrollToFocusNode", &GameEngineSnapScrollView::autoscrollToFocusNode);
  t.Field("selectedTransform", &GameEngineSnapScrollView::selectedTransform);
  t.Operation("RebuildContent", &GameEngineSnapScrollView::RebuildContent);
  t.Operation("ScrollNext", &GameEngineSnapScrollView::ScrollNext);
  t.Operation("ScrollPrev", &GameEngineSnapScrollView::ScrollPrev);
  t.Operation("EnsureVisibleOnSelect", &GameEngineSnapScrollView::EnsureVisibleOnSelect);
  // ScrollTo(page, immediate): immediate unless false is given.
  t.Operation("ScrollTo", std::function<void(GameEngineSnapScrollView&, const Args&)>(
                              [](GameEngineSnapScrollView& v, const Args& args) {
                                // A call without arguments goes to page 0; ScrollTo clamps a page
                                // outside the list.
                                int page = 0;
                                if (!args.empty()) ValueCast::To(args[0], page);
                                bool immediate = true;
                                if (args.size() > 1) ValueCast::To(args[1], immediate);
                                v.ScrollTo(page, immediate);
                              }));
}

namespace {

/// Longest frame time a glide step counts (seconds), so a slow frame does not jump.
constexpr float kLongestGlideStep = 1.0f / 60.0f;
/// A glide this close to its target (canvas units) has arrived.
constexpr float kSnapArrived = 1;

}  // namespace

// ---------------------------------------------------------------------------------------
// Set-up and layout

void GameEngineSnapScrollView::Awake() {
  // A scroll rect assigned beforehand is kept; only an empty reference is looked up on this
  // object. If none is found, RebuildContent and LateUpdate return early and no pages are made.
  if (!scrollRect) scrollRect = GetComponent<ScrollRect>();
  if (ScrollRect* sr = scrollRect.Get()) {
    scrollRectTransform = sr->rectTransform();
    contentRectTransform = sr->content;
  } else {
    Log::Error("GameEngineSnapScrollView: no ScrollRect on {}", widget()->Path());
  }
  // The flags are worked out once, here. HandleButtons tests the flags and not the names, so a
  // name assigned later needs its flag set as well.
  buttonAxisScrollLeftEnabled = !buttonAxisScrollLeft.empty();
  buttonAxisScrollRightEnabled = !buttonAxisScrollRight.empty();
  buttonAxisSelectLeftEnabled = !buttonAxisSelectLeft.empty();
  buttonAxisSelectRightEnabled = !buttonAxisSelectRight.empty();
}

// Counts by each child's own active flag, so switching off a parent of the whole list leaves the
// count, and with it the layout, unchanged.
int GameEngineSnapScrollView::ActiveChildCount() const {
  const RectTransform* c = contentRectTransform.Get();
  if (!c) return 0;
  int n = 0;
  for (const Transform* t : c->transform()->children())
    if (t->widget()->activeSelf()) ++n;
  return n;
}

// A vertical normalized position is 1 at the top, while pages count from the top down. A quarter
// of the way through the pages is therefore 0.25 on a horizontal list and 0.75 on a vertical one.
float GameEngineSnapScrollView::NormalizedFor(float fraction) const { return horizontal ? fraction : 1 - fraction; }

float GameEngineSnapScrollView::ContentLocal() const {
  const RectTransform* c = contentRectTransform.Get();
  return c ? c->transform()->localPosition()[axis()] : 0;
}

void GameEngineSnapScrollView::SetContentLocal(const Vector3& p) {
  RectTransform* c = contentRectTransform.Get();
  if (!c) return;
  // The rect transform owns the local position: move its anchored position by the difference.
  const Vector3 now = c->transform()->localPosition();
  // With the local x at 10 and -90 wanted, the anchored x moves by -100, whatever the anchors are.
  // The z of `p` is not applied.
  c->SetAnchoredPosition(c->anchoredPosition + Vector2(p.x - now.x, p.y - now.y));
}

// The steps build on each other: item size, then content length, then the end positions measured
// with that length, then the pages. Call it after changing a public layout field that LateUpdate
// does not compare, such as itemsVisibleAtOnce.
void GameEngineSnapScrollView::RebuildContent() {
  ScrollRect* sr = scrollRect.Get();
  RectTransform* self = scrollRectTransform.Get();
  RectTransform* c = contentRectTransform.Get();
  if (!sr || !self || !c) return;
  // Step 1: what the layout is built from.
  horizontal = sr->horizontal;
  // LateUpdate compares this size, the item count and the auto-layout flag with the current ones.
  // If they were not stored here, the list would be rebuilt every frame.
  cachedScrollRectSize = self->size();
  countItems = ActiveChildCount();
  cachedAutoLayoutChildren = autoLayoutChildren;
  // Step 2: one item's size.
  const int visible = std::max(1, itemsVisibleAtOnce);
  // A scroll rect 600 long with 3 items visible gives items of 200. The lower limit of 1 keeps a
  // zero setting from dividing by zero.
  itemSize = cachedScrollRectSize[axis()] / static_cast<float>(visible);
  // Step 3: the items' sizes.
  if (autoLayoutChildren && countItems > 0)
    for (Transform* t : c->transform()->children()) {
      if (!t->widget()->activeSelf()) continue;
      LayoutElement* le = t->widget()->GetComponent<LayoutElement>();
      // The element is added once and found again by later rebuilds. Only the scrolling axis gets
      // a minimum; the other is set to 0 and so imposes none.
      if (!le) le = t->widget()->AddComponent<LayoutElement>();
      le->minWidth = horizontal ? itemSize : 0;
      le->minHeight = horizontal ? 0 : itemSize;
    }
  // Step 4: the content's length.
  const int perPage = std::max(1, itemsPerPage);
  c->SetSizeWithCurrentAnchors(horizontal ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                               itemSize * static_cast<float>(countItems) / static_cast<float>(perPage));
  // Old positions are dropped even when the list is empty, so no glide can start toward a page of
  // the previous layout.
  pagesAnchorPosition.assign(static_cast<size_t>(countItems), Vector3(0));
  pages = 0;
  // Step 5: the pages.
  if (countItems == 0) return;
  int items = countItems;
  if (itemsVisibleAtOnce != 1) items = itemsPerPage == 0 ? 0 : countItems / itemsPerPage;
  // Each page starts one item further, and the last one still fills the view: 10 items with 3
  // visible and 1 per page make 8 pages, the last showing items 7 to 9. Fewer items than fit still
  // make one page.
  pages = std::max(items - itemsVisibleAtOnce + 1, 1);
  // Step 7 writes one entry per page, so the vector must hold at least that many.
  if (static_cast<int>(pagesAnchorPosition.size()) < pages) pagesAnchorPosition.resize(static_cast<size_t>(pages));
  // Step 6: the content's positions at the two ends.
  const Vector2 kept = sr->normalizedPosition();
  // The ends are found by moving the content there and reading its local position, which works for
  // any pivot or anchors. Normalized 0 gives the largest coordinate on both axes and 1 the
  // smallest. The position kept above is put back afterwards.
  sr->SetNormalizedPosition(Vector2(0));
  contentMaxPosition = ContentLocal() / static_cast<float>(perPage);
  if (horizontal)
    sr->SetHorizontalNormalizedPosition(1);
  else
    sr->SetVerticalNormalizedPosition(1);
  contentMinPosition = ContentLocal();
  sr->SetNormalizedPosition(kept);
  // This is the distance the content can travel: 10 items of 200 in a view of 600 leave 1400,
  // which is 7 steps between 8 pages.
  contentSize = contentMaxPosition - contentMinPosition;
  // Step 7: page 0 at the first item (left end / top), each page one item further.
  const Vector3 local = c->transform()->localPosition();
  // Later items come into view as the content moves left or up, hence the opposite signs. With the
  // first page at 0 and items of 200, page 3 lies at -600 on a horizontal list and at 600 on a
  // vertical one.
  const float first = horizontal ? contentMaxPosition : contentMinPosition;
  const float step = horizontal ? -itemSize : itemSize;
  for (int i = 0; i < pages; ++i) {
    // Starting from the present position keeps the other axis and z, so a glide moves the content
    // along the scrolling axis only.
    Vector3 p = local;
    p[axis()] = first + step * static_cast<float>(i);
    pagesAnchorPosition[static_cast<size_t>(i)] = p;
  }
  // Step 8: at the selected page (kept within the pages there are now).
  selectedPage = std::clamp(selectedPage, 0, pages - 1);
  // Using ScrollToIntern instead of ScrollTo means a rebuild does not raise onPageChange. The jump
  // also ends a running glide, whose target belonged to the old layout.
  ScrollToIntern(selectedPage, true);
  ShowIndicators();
}

// ---------------------------------------------------------------------------------------
// Pages

int GameEngineSnapScrollView::CurrentPage() const {
  // The distance from the first page is clamped to the travel, so content pulled past an end
  // counts as the end page. With items of 200, a distance of 290 is page 1 and 300 is page 2,
  // while 500, halfway between 2 and 3, is page 2.
  const float fromFirst = horizontal ? contentMaxPosition - ContentLocal() : ContentLocal() - contentMinPosition;
  const float d = Math::Clamp(fromFirst, 0, std::max(0.0f, contentSize));
  // Before the first layout there is no item size to divide by, so the answer is page 0.
  if (itemSize <= 0 || pages <= 0) return 0;
  const int page = static_cast<int>(std::nearbyint(d / itemSize));  // halves to the even page
  return std::clamp(page, 0, pages - 1);
}

// Moves the content without reporting a page; callers that need the report use ScrollTo, or get it
// from Glide when the content arrives.
void GameEngineSnapScrollView::ScrollToIntern(int page, bool immediate) {
  ScrollRect* sr = scrollRect.Get();
  if (!sr) return;
  auto setNormalized = [&](float v) {
    if (horizontal)
      sr->SetHorizontalNormalizedPosition(v);
    else
      sr->SetVerticalNormalizedPosition(v);
  };
  if (pages <= 0) {
    lerp = false;
    setNormalized(NormalizedFor(0));
    return;
  }
  page = std::clamp(page, 0, pages - 1);
  if (immediate) {
    lerp = false;
    // The pages are spread evenly over the normalized range: page 2 of 8 is 2/7, about 0.29, or
    // about 0.71 on a vertical list. A single page is handled apart because it would divide by
    // zero.
    setNormalized(NormalizedFor(pages < 2 ? 0 : static_cast<float>(page) / static_cast<float>(pages - 1)));
    return;
  }
  GlideTo(page);
}

// Only stores the target; Glide does the moving from LateUpdate. A page without a stored position
// is ignored.
void GameEngineSnapScrollView::GlideTo(int page) {
  if (page < 0 || page >= static_cast<int>(pagesAnchorPosition.size())) return;
  lerp = true;
  lerpTarget = pagesAnchorPosition[static_cast<size_t>(page)];
  // The glide owns the content now: no inertia pulling it elsewhere.
  if (ScrollRect* sr = scrollRect.Get()) sr->StopMovement();
}

void GameEngineSnapScrollView::ScrollTo(int page, bool immediate) {
  if (pages <= 0) return;
  page = std::clamp(page, 0, pages - 1);
  ScrollToIntern(page, immediate);
  // The page is reported at once, before a glide has moved the content, so a second ScrollNext
  // during the glide goes on from the new page. Glide reports again on arrival.
  PageChanged(page);
}

void GameEngineSnapScrollView::ScrollTo(::ScrollTo scrollTo, bool immediate) {
  ScrollTo(scrollTo == ::ScrollTo::Beginning ? 0 : pages - 1, immediate);
}

// At the last page the clamp in ScrollTo keeps the same page, and onPageChange is still raised.
// ScrollPrev behaves alike at page 0.
void GameEngineSnapScrollView::ScrollNext() { ScrollTo(selectedPage + 1, false); }

void GameEngineSnapScrollView::ScrollPrev() { ScrollTo(selectedPage - 1, false); }

void GameEngineSnapScrollView::PageChanged(int page) {
  selectedPage = page;
  Widget* item = nullptr;
  if (page < countItems)
    if (const RectTransform* c = contentRectTransform.Get()) {
      // Pages count active children only: with child 1 of four switched off, page 2 belongs to
      // child 3.
      int active = 0;
      for (Transform* t : c->transform()->children()) {
        if (!t->widget()->activeSelf()) continue;
        if (active++ == page) {
          item = t->widget();
          break;
        }
      }
    }
  // Listeners already read the new selectedPage here, while selectedTransform holds the earlier
  // item until the call returns. The item passed is null if the page has no active child.
  onPageChange.Invoke(selectedPage, item ? &item->transform() : nullptr);
  selectedTransform = item;
  ShowIndicators();
}

void GameEngineSnapScrollView::ShowIndicators() {
  if (GameEngineScrollIndicators* dots = scrollIndicators.Get()) dots->SetPage(selectedPage, pages);
}

void GameEngineSnapScrollView::EnsureVisible(Widget* node, bool immediately, bool scrollEntirePage) {
  const RectTransform* rt = node ? RectTransform::Of(node) : nullptr;
  if (!rt) return;
  // The item's place along the axis: from the left edge, or down from the top edge.
  const float along = horizontal ? rt->anchoredPosition.x : -rt->anchoredPosition.y;
  const int size = static_cast<int>(itemSize);
  const int k = size == 0 ? 0 : static_cast<int>(along) / size;
  // This is the first page on which item k is still visible, as the last one shown. With 3 visible
  // and k = 5 it is 3, so pages 3 to 5 need no scrolling. From page 1 the list goes to 3, or to 5
  // for whole pages; from page 7 it goes to 5, or to 3 for whole pages.
  const int a = std::max(k - itemsVisibleAtOnce + 1, 0);
  if (selectedPage < a)
    ScrollTo(scrollEntirePage ? k : a, immediately);
  else if (k < selectedPage)
    ScrollTo(scrollEntirePage ? a : k, immediately);
}

void GameEngineSnapScrollView::ScrollToNode(Widget* node, bool immediate) {
  const RectTransform* c = contentRectTransform.Get();
  // Only a direct child of the content has a page; a control nested inside an item is ignored.
  if (!c || !node || node->transform().parent() != c->transform()) return;
  int before = 0;
  for (Transform* t : c->transform()->children()) {
    if (t == &node->transform()) break;
    if (t->widget()->activeSelf()) ++before;
  }
  ScrollTo(before, immediate);
}

void GameEngineSnapScrollView::EnsureFirstVisible(Widget* node, bool immediate) {
  if (!node) return;
  const int place = node->transform().GetSiblingIndex() + 1;
  // With 3 visible, siblings 0 to 2 lead to page 0 and sibling 3 to page 3.
  ScrollTo(place - 1 < itemsVisibleAtOnce ? 0 : place - 1, immediate);
}

// ---------------------------------------------------------------------------------------
// Every frame

void GameEngineSnapScrollView::Update() {
  // Buttons act only while the list's own object is selected, so several lists can share the same
  // button names.
  if (ScrollViewInput::selectedWidget() == widget()) HandleButtons();
}

void GameEngineSnapScrollView::HandleButtons() {
  if (buttonAxisScrollLeftEnabled && ScrollViewInput::GetButtonDown(buttonAxisScrollLeft))
    ScrollTo(selectedPage - 1, false);
  if (buttonAxisScrollRightEnabled && ScrollViewInput::GetButtonDown(buttonAxisScrollRight))
    ScrollTo(selectedPage + 1, false);
  if (buttonAxisSelectRightEnabled && ScrollViewInput::GetButtonDown(buttonAxisSelectRight)) SelectNeighbour(1);
  if (buttonAxisSelectLeftEnabled && ScrollViewInput::GetButtonDown(buttonAxisSelectLeft)) SelectNeighbour(-1);
}

void GameEngineSnapScrollView::SelectNeighbour(int step) {
  auto* selection = dynamic_cast<IGameEngineSnapScrollViewSelection*>(selectionInterface.Get());
  const RectTransform* c = contentRectTransform.Get();
  if (!selection || !c) return;
  const int i = selection->GameEngineSnapScrollViewGetSelectedIndex(this);
  const int next = i + step;
  // An index of -1 means nothing is selected. Stepping past either end does nothing; it does not
  // wrap round.
  if (i == -1 || next < 0 || next >= c->transform()->childCount()) return;
  Widget* child = c->transform()->GetChild(next)->widget();
  EnsureVisible(child, false, false);
  // The neighbour is chosen by submitting its button, as if it had been pressed. Nothing here
  // stores the new index, so the selection component has to learn of it through that button.
  if (child->GetComponent<Button>()) {
    BaseEventData e(EventSystem::current());
    ExecuteEvents::Execute<ISubmitHandler>(child, [&](ISubmitHandler& h) { h.OnSubmit(e); });
  }
}

void GameEngineSnapScrollView::LateUpdate() {
  ScrollRect* sr = scrollRect.Get();
  RectTransform* self = scrollRectTransform.Get();
  if (!sr || !self || !contentRectTransform) return;
  // Step 1: items, size or placement changed since the last rebuild.
  Transform* own = transform();
  // A new component has no items and a zero size stored, so this test also triggers the first
  // layout. Rebuilding comes before the glide so that Glide never runs toward a target from an
  // outdated layout.
  if (ActiveChildCount() != countItems || self->size() != cachedScrollRectSize ||
      autoLayoutChildren != cachedAutoLayoutChildren || own->hasChanged) {
    RebuildContent();
    // The flag stays set until cleared; left set, it would rebuild on every frame and cancel each
    // glide.
    own->hasChanged = false;
  }
  // Step 2: the glide.
  Glide();
  // Step 3: frames of the running drag.
  if (fastSwipeTimer) ++fastSwipeCounter;
  // Step 4: a control newly selected inside the list comes into view.
  if (autoscrollToFocusNode)
    if (Widget* item = ContentChildHolding(ScrollViewInput::justSelectedWidget())) EnsureVisibleOnSelect(item);
}

void GameEngineSnapScrollView::Glide() {
  if (!lerp) return;
  const RectTransform* c = contentRectTransform.Get();
  const Vector3 from = c->transform()->localPosition();
  // Each step covers a share of the remaining way: at 60 frames per second and speed 15 it is a
  // quarter, so 200 units left become 150, then 112.5. Unscaled time keeps the glide running while
  // the game's time scale is 0.
  const float t = Math::Clamp01(std::min(Time::unscaledDeltaTime(), kLongestGlideStep) * lerpSpeed);
  const Vector3 to = from + (lerpTarget - from) * t;
  const float before = glm::length(lerpTarget - from), after = glm::length(lerpTarget - to);
  // Shares of the remaining way never quite reach the target, so the last unit is closed in one
  // step.
  if (after < kSnapArrived || after > before) {
    SetContentLocal(lerpTarget);
    // Cleared before the report, so a listener that starts another glide from onPageChange keeps
    // it.
    lerp = false;
    PageChanged(CurrentPage());
    return;
  }
  SetContentLocal(to);
}

Widget* GameEngineSnapScrollView::ContentChildHolding(Widget* control) const {
  const RectTransform* c = contentRectTransform.Get();
  if (!c || !control) return nullptr;
  // Climbs from the control until the parent is the content, so a button deep inside an item
  // yields the item. A control outside the list, or the content itself, yields null.
  for (Transform* t = &control->transform(); t; t = t->parent())
    if (t->parent() == c->transform()) return t->widget();
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Dragging (the scroll rect moves the content)

void GameEngineSnapScrollView::BeginDrag(const PointerEventData& e) {
  fastSwipeCounter = 0;
  fastSwipeTimer = true;
  positionOnDragStart = Vector3(e.position, 0);
  // A flick counts from the page in view when the drag began, which can differ from selectedPage
  // if the drag caught a glide halfway.
  pageOnDragStart = CurrentPage();
}

void GameEngineSnapScrollView::OnDrag(PointerEventData& e) {
  // A glide left running would pull the content against the pointer.
  lerp = false;
  // The class handles no separate begin event, so the first drag step after OnEndDrag records the
  // start.
  if (startDrag) {
    BeginDrag(e);
    startDrag = false;
  }
}

void GameEngineSnapScrollView::OnEndDrag(PointerEventData& e) {
  startDrag = true;
  // LateUpdate counts the frames, so the time allowed depends on the frame rate: 10 frames are
  // about 167 ms at 60 per second. It is read before the drag state is reset.
  const bool quick = fastSwipeCounter <= fastSwipeTarget;
  fastSwipe = false;
  fastSwipeTimer = false;
  if (useFastSwipe) {
    const float a = positionOnDragStart[axis()], b = e.position[axis()];
    // The distance along the scrolling axis must exceed the threshold: with 10, a drag of 10
    // pixels is no flick and one of 11 is.
    if (quick && std::fabs(a - b) > static_cast<float>(fastSwipeThreshold)) {
      fastSwipe = true;
      // Towards later items: the pointer went left on a horizontal list, up on a vertical one.
      const float forward = horizontal ? a - b : b - a;
      if (forward > 0)
        ScreenForward();
      else
        ScreenBack();
      return;
    }
  }
  // Otherwise back to the nearest page; the change is reported when the glide ends.
  if (pages > 0) ScrollToIntern(CurrentPage(), false);
}

void GameEngineSnapScrollView::ScreenForward() {
  if (pages <= 0 || pageOnDragStart >= pages - 1) return;
  // With 3 visible and 8 pages, a flick from page 2 goes to 5 and one from page 6 stops at 7.
  ScrollTo(std::min(pages - 1, pageOnDragStart + itemsVisibleAtOnce), false);
}

void GameEngineSnapScrollView::ScreenBack() {
  if (pages <= 0 || pageOnDragStart <= 0) return;
  // The same screen step backwards, stopping at the first page: from page 2 with 3 visible it goes
  // to 0.
  ScrollTo(std::max(0, pageOnDragStart - itemsVisibleAtOnce), false);
}
