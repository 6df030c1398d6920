// critters-level: tools for level makers, one verb each.
//
//   critters-level validate [--content-dir DIR]... SCENE...
//       checks each level (a scene name or "<folder>/scenes/<Name>.json"): one line per
//       finding ("FILE: PATH: error: ..." or "note: ..."), then "FILE: ok" for a level
//       without errors.
//
// Exit status: 0 when every level is fine, 1 when one is not, 2 for bad usage.

#include "platform/core/Version.h"
#include "tools/LevelCheck.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Validate(const std::vector<std::string>& scenes, const LevelCheckOptions& options) {
  bool allFine = true;
  for (const std::string& scene : scenes) {
    const LevelReport report = CheckLevel(scene, options);
    for (const LevelFinding& f : report.findings) std::printf("%s\n", f.Line().c_str());
    if (report.ok())
      std::printf("%s: ok\n", report.file.c_str());
    else
      allFine = false;
    std::fflush(stdout);
  }
  return allFine ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Tools for level makers of Figurine Critters."};
  app.set_version_flag("--version", "critters-level " + std::string(Version::Game()), "Print the version and quit");
  app.require_subcommand(1);

  LevelCheckOptions options;
  std::vector<std::string> scenes;
  CLI::App* validate = app.add_subcommand("validate", "check levels: loading, spawners, goals, quotas, replays");
  validate->add_option("--content-dir", options.contentDirs, "extra content folder searched before the built-in one")
      ->check(CLI::ExistingDirectory)
      ->allow_extra_args(false);
  validate->add_flag("--verbose", options.verbose, "show the game's log while the levels run");
  validate->add_option("scenes", scenes, "scene names (Level_3) or files (<folder>/scenes/<Name>.json)")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "critters-level: %s\n", e.what());
    return 2;
  }
  if (validate->parsed()) return Validate(scenes, options);
  return 2;
}
