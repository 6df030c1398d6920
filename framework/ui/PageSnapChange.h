#pragma once
// The snap scroll view's page-change event: the new page and the item shown at it (null when
// the page has none). Calls bound in scene data receive the page number as their value (or
// their own argument); code listeners receive both.

#include "platform/core/Json.h"
#include "platform/ui/UIEvent.h"

#include <functional>
#include <utility>
#include <vector>

class Transform;

class PageSnapChange : public UIEvent {
 public:
  PageSnapChange() = default;
  /// Copies (templates) keep the bound calls and drop code listeners.
  PageSnapChange(const PageSnapChange& o) : UIEvent(o) {}
  PageSnapChange& operator=(const PageSnapChange& o) {
    UIEvent::operator=(o);
    return *this;
  }

  using UIEvent::AddListener;
  /// Adds a listener of the page and its item; returns its id for RemovePageListener.
  int AddListener(std::function<void(int page, Transform* item)> f);
  void RemovePageListener(int id);
  /// Runs the bound calls and the listeners.
  void Invoke(int page, Transform* item);

 private:
  std::vector<std::pair<int, std::function<void(int, Transform*)>>> pageListeners_;
  int nextPageId_ = 1;
};

template <>
struct FieldCodec<PageSnapChange> {
  static void Read(const Json& j, PageSnapChange& v, LoadContext& ctx) { FieldCodec<UIEvent>::Read(j, v, ctx); }
  static Json Write(const PageSnapChange& v, SaveContext& ctx) { return FieldCodec<UIEvent>::Write(v, ctx); }
  static void Remap(PageSnapChange& v, const CloneMap& map) { FieldCodec<UIEvent>::Remap(v, map); }
};
