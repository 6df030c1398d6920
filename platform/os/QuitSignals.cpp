/*
 * Turns SIGINT and SIGTERM into one engine quit: the handler only stores to a sig_atomic_t, which
 * is allowed inside a signal handler, and BeginFrame polls it.
 */
#include "platform/os/QuitSignals.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gReceived = 0;

extern "C" void OnQuitSignal(int) { gReceived = 1; }

}  // namespace

std::unique_ptr<QuitSignals> QuitSignals::Install(Engine& engine) {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return std::unique_ptr<QuitSignals>(new QuitSignals(engine));
}

bool QuitSignals::Received() { return gReceived != 0; }

void QuitSignals::Clear() { gReceived = 0; }

void QuitSignals::BeginFrame() {
  // The flag stays set after the quit, so these checks keep later frames from asking again.
  if (!gReceived || engine_.quitRequested() || engine_.quitting()) return;
  Log::Info("QuitSignals: quit signal received; ending the run");
  engine_.Quit();
}
