/*
 * Keeps listeners of page and item beside the calls bound in UIEvent, and runs the bound calls
 * first.
 */
#include "framework/ui/PageSnapChange.h"

#include <algorithm>

int PageSnapChange::AddListener(std::function<void(int, Transform*)> f) {
  pageListeners_.emplace_back(nextPageId_, std::move(f));
  return nextPageId_++;
}

void PageSnapChange::RemovePageListener(int id) {
  // An id that is not in the list removes nothing.
  std::erase_if(pageListeners_, [id](const auto& l) { return l.first == id; });
}

void PageSnapChange::Invoke(int page, Transform* item) {
  UIEvent::Invoke(Value(page));
  // Listeners may remove themselves: call a copy.
  const auto listeners = pageListeners_;
  // A listener removed during this run is still called once more; one added during it waits for
  // the next Invoke.
  for (const auto& l : listeners) l.second(page, item);
}
