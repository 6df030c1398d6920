// critters: the game. Opens a window where there is a display and runs headless otherwise
// (or with --headless): a fixed frame time, no window, no sound device, exactly reproducible.

#include "app/CommandLine.h"
#include "app/GameRun.h"

int main(int argc, char** argv) {
  CommandLine options;
  if (std::optional<int> status = CommandLine::Parse(argc, argv, options)) return *status;
  return GameRun(options).Run();
}
