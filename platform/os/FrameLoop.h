#pragma once
// The program's frame loop. On the desktop a plain loop; in the browser the page's animation
// frames drive it (the browser owns the loop and paces it to the display), so `Run` hands the
// frame over and never comes back: the program lives on in the page until it is closed.

#include <functional>

namespace FrameLoop {

/// Calls `frame` until it returns false.
void Run(std::function<bool()> frame);
/// Whether the browser paces the frames, so the loop must not wait for the frame rate itself.
bool PacedByBrowser();

}  // namespace FrameLoop
