/*
 * Counts every AN_Exit call, then asks the engine to quit if one runs.
 */
#include "platform/os/AndroidQuit.h"

#include "platform/core/Engine.h"

AndroidQuit& AndroidQuit::Instance() {
  static AndroidQuit instance;
  return instance;
}

void AndroidQuit::AN_Exit() {
  ++exitRequests_;
  if (Engine::HasCurrent()) Engine::Current().Quit();
}
