/*
 * Answers the page's JavaScript with JSON text, built in one shared static string whose pointer is
 * returned. The next rectangle or screen answer overwrites it, so the caller must copy the text
 * before asking again.
 */
#include "platform/os/PageProbe.h"

#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

std::string& Answer() {
  static std::string answer;
  return answer;
}

nlohmann::json RectJson(const Rect& r) { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* critters_probe_widget(const char* path) {
  Widget* w = path ? Widget::Find(path) : nullptr;
  RectTransform* rt = w && w->activeInHierarchy() ? RectTransform::Of(w) : nullptr;
  // A null path, a widget not found, an inactive one and one without a RectTransform all end here,
  // with the JSON text null rather than a null pointer.
  if (!rt) return "null";
  // The layout must be brought up to date before screenRect is read.
  if (UISystem* ui = UISystem::Get()) ui->UpdateLayout();
  Answer() = RectJson(rt->screenRect()).dump();
  return Answer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* critters_probe_screen() {
  const bool paused = Engine::HasCurrent() && Engine::Current().applicationPaused();
  Answer() = nlohmann::json{{"width", Screen::width()},
                            {"height", Screen::height()},
                            {"safeArea", RectJson(Screen::safeArea())},
                            {"paused", paused},
                            {"quality", QualitySettings::GetQualityLevel()}}
                 .dump();
  return Answer().c_str();
}
}

void PageProbe::Publish() {
  EM_ASM({ Module['probeReady'] = true; });
}
