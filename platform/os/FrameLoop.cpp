/*
 * Under Emscripten, Run parks the callable in a static slot, since the main loop takes a plain
 * function pointer that cannot carry it; elsewhere Run blocks until the callable returns false.
 */
#include "platform/os/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

void BrowserFrame() {
  if (!Frame()()) emscripten_cancel_main_loop();
}

}  // namespace

void FrameLoop::Run(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // 0: at the display's rate (requestAnimationFrame); true: main's frame stays alive.
  emscripten_set_main_loop(&BrowserFrame, 0, true);
}

bool FrameLoop::PacedByBrowser() { return true; }

#else

void FrameLoop::Run(std::function<bool()> frame) {
  while (frame()) {
  }
}

bool FrameLoop::PacedByBrowser() { return false; }

#endif
