/*
 * Cycles a label through one, two and three dots on a repeating timer.
 */
#include "flow/LoadingDots.h"

#include "platform/core/Widget.h"
#include "platform/ui/Text.h"

#include <string>

REGISTER_COMPONENT(LoadingDots) {
  t.Field("text", &LoadingDots::text);
  t.Field("dots", &LoadingDots::dots);
  t.Operation("UpdateDots", &LoadingDots::UpdateDots);
}

namespace {
/// Half a second between steps.
constexpr float kDotsInterval = 0.5f;
}  // namespace

void LoadingDots::Start() {
  if (!text) text = GetComponent<Text>();
  if (text) text->SetText(".");
  dots = 1;
  // The first step waits a full interval too, so the opening dot shows as long as the others.
  InvokeRepeating("UpdateDots", kDotsInterval, kDotsInterval);
}

void LoadingDots::UpdateDots() {
  ++dots;
  // Four wraps to one, so the label never goes blank.
  if (dots >= 4) dots = 1;
  if (text) text->SetText(std::string(static_cast<std::size_t>(dots), '.'));
}
