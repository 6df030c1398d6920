#pragma once
// A paging list on the toolkit's scroll rect of the same object: the active children of the
// content are equal items, `itemsVisibleAtOnce` of them fill the scroll rect; after a drag
// the content glides to the nearest page, a quick flick moves a screen further, buttons step
// pages or move to the neighbouring item, and page indicators follow the current page.
//
// Pages run in reading order on both axes: page 0 shows the first item, at the left end of a
// horizontal list and at the top of a vertical one; the item of page i is active child i and
// indicator dot i marks it. The layout is rebuilt whenever the active children, the scroll
// rect's size or its placement change.
//
// Button names and the selection come through ScrollViewInput (the input service's answers).

#include "framework/ui/PageSnapChange.h"
#include "framework/ui/ScrollTo.h"
#include "platform/core/Math.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

#include <string>
#include <vector>

class GameEngineScrollIndicators;
class IGameEngineSnapScrollViewSelection;
class RectTransform;
class ScrollRect;
class Widget;

class GameEngineSnapScrollView : public UIBehaviour, public IDragHandler, public IEndDragHandler {
 public:
  /// A component implementing IGameEngineSnapScrollViewSelection (for the select buttons).
  Ref<Component> selectionInterface;
  /// Raised with the new page and its item.
  PageSnapChange onPageChange;
  /// Items that fill the scroll rect.
  int itemsVisibleAtOnce = 1;
  int itemsPerPage = 1;
  /// Give every active child the item size through a layout element.
  bool autoLayoutChildren = false;
  bool cachedAutoLayoutChildren = false;
  /// Quick flicks move a whole screen.
  bool useFastSwipe = true;
  /// Pixels a flick must cover.
  int fastSwipeThreshold = 10;
  /// Glide speed (interpolation factor per second).
  float lerpSpeed = 15;
  int selectedPage = 0;
  /// Optional page dots.
  Ref<GameEngineScrollIndicators> scrollIndicators;
  /// Active children at the last rebuild, and the pages they make.
  int countItems = 0;
  int pages = 0;
  Ref<ScrollRect> scrollRect;
  Ref<RectTransform> scrollRectTransform;
  Ref<RectTransform> contentRectTransform;
  Vector2 cachedScrollRectSize{0};
  /// Gliding toward `lerpTarget` (the content's local position).
  bool lerp = false;
  Vector3 lerpTarget{0};
  /// The next drag step begins a drag.
  bool startDrag = true;
  /// Pointer position (pixels) and page when the drag began.
  Vector3 positionOnDragStart{0};
  int pageOnDragStart = 0;
  /// Counting frames of the running drag.
  bool fastSwipeTimer = false;
  int fastSwipeCounter = 0;
  /// A flick ends within this many frames.
  int fastSwipeTarget = 10;
  /// The last drag ended as a flick.
  bool fastSwipe = false;
  /// The content's local position for each page.
  std::vector<Vector3> pagesAnchorPosition;
  /// The content's local position along the axis at the left / bottom end and at the right /
  /// top end, and their difference.
  float contentMinPosition = 0;
  float contentMaxPosition = 0;
  float contentSize = 0;
  /// One item along the axis (canvas units).
  float itemSize = 0;
  bool horizontal = true;
  /// Button names that step a page; empty: off.
  std::string buttonAxisScrollLeft;
  std::string buttonAxisScrollRight;
  bool buttonAxisScrollLeftEnabled = false;
  bool buttonAxisScrollRightEnabled = false;
  /// Button names that select the previous / next item; empty: off.
  std::string buttonAxisSelectLeft;
  std::string buttonAxisSelectRight;
  bool buttonAxisSelectLeftEnabled = false;
  bool buttonAxisSelectRightEnabled = false;
  /// Scroll to a control newly selected inside the list.
  bool autoscrollToFocusNode = false;
  /// The item of the current page.
  Ref<Widget> selectedTransform;

  /// Lays the items and pages out again and jumps to `selectedPage`.
  void RebuildContent();
  /// The page the content shows now (nearest).
  int CurrentPage() const;
  /// Goes to `page` (clamped), gliding unless `immediate`, and reports the page change.
  void ScrollTo(int page, bool immediate);
  void ScrollTo(::ScrollTo scrollTo, bool immediate);
  void ScrollNext();
  void ScrollPrev();
  /// Brings the item `node` into view (the fewest pages, or whole pages).
  void EnsureVisible(Widget* node, bool immediately, bool scrollEntirePage);
  void EnsureVisibleOnSelect(Widget* node) { EnsureVisible(node, false, false); }
  /// Goes to the page of `node` (counting the active items before it).
  void ScrollToNode(Widget* node, bool immediate);
  /// Goes to the page that shows `node` first, or page 0 while it shows on the first screen.
  void EnsureFirstVisible(Widget* node, bool immediate);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  int axis() const { return horizontal ? 0 : 1; }
  int ActiveChildCount() const;
  /// The scroll rect's normalized position along the axis that shows `fraction` of the way
  /// from the first page to the last.
  float NormalizedFor(float fraction) const;
  float ContentLocal() const;
  void SetContentLocal(const Vector3& p);
  void ScrollToIntern(int page, bool immediate);
  void GlideTo(int page);
  void PageChanged(int page);
  void ShowIndicators();
  void BeginDrag(const PointerEventData& e);
  void ScreenForward();
  void ScreenBack();
  void Glide();
  void HandleButtons();
  void SelectNeighbour(int step);
  Widget* ContentChildHolding(Widget* control) const;
};
