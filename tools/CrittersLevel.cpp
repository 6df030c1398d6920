// critters-level: tools for level makers, one verb each.
//
//   critters-level validate [--content-dir DIR]... SCENE...
//       checks each level (a scene name or "<folder>/scenes/<Name>.json"): one line per
//       finding ("FILE: PATH: error: ..." or "note: ..."), then "FILE: ok" for a level
//       without errors.
//
//   critters-level combine [--content-dir DIR]... SCENE...
//       folds the mesh colliders below each GameEngineMeshColliderCombine of a level into one
//       collider mesh (welded, hidden triangles removed), writes it to the level's meshes
//       folder and the level file back, and prints one line per combiner with the savings
//       ("FILE: PATH ("Object"): combined N mesh colliders: triangles A -> B (P% fewer), ...").
//
//   critters-level bake-ao [--content-dir DIR]... [--rays N] [--distance D] [--intensity I] SCENE
//       bakes ambient occlusion into the level's meshes as vertex colours and writes the
//       scene back; prints "FILE: baked N objects, V vertices (...)".
//
//   critters-level solve [--content-dir DIR]... [--seconds N] [--jobs N] [--tries N] [--out FILE] SCENE
//       searches headless for the sequence of abilities that wins the level with the most time
//       left, on every core (or N worker processes), for N seconds (60); prints the tries, the
//       best time left with its star and touches, and the best win played again from its
//       replay, which --out writes. Exit status 1 when no win was found.
//
// Exit status: 0 when every level is fine, 1 when one is not, 2 for bad usage.

#include "platform/core/CommandLineParser.h"
#include "platform/core/Version.h"
#include "platform/files/Files.h"
#include "tools/AmbientOcclusionBaker.h"
#include "tools/ColliderCombine.h"
#include "tools/LevelCheck.h"
#include "tools/LevelSolve.h"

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

int Combine(const std::vector<std::string>& scenes, const CombineOptions& options) {
  bool allFine = true;
  for (const std::string& scene : scenes) {
    const CombineReport report = CombineLevel(scene, options);
    for (const LevelFinding& f : report.level.findings) std::printf("%s\n", f.Line().c_str());
    for (const CombineSaving& s : report.savings)
      if (report.written) std::printf("%s: %s\n", report.level.file.c_str(), s.Line().c_str());
    if (!report.written) allFine = false;
    std::fflush(stdout);
  }
  return allFine ? 0 : 1;
}

int BakeAo(const std::string& scene, const AmbientOcclusionBakeOptions& options) {
  const AmbientOcclusionBakeReport report = BakeAmbientOcclusion(scene, options);
  for (const std::string& note : report.notes) std::printf("%s: note: %s\n", report.file.c_str(), note.c_str());
  if (!report.ok()) {
    std::printf("%s: error: %s\n", report.file.c_str(), report.error.c_str());
    return 1;
  }
  const auto& s = report.settings;
  std::printf("%s: baked %d objects, %d vertices (%d rays, distance %g, intensity %g); darkest %.2f, mean %.2f\n",
              report.file.c_str(), report.objects, report.vertices, s.rays, static_cast<double>(s.distance),
              static_cast<double>(s.intensity), static_cast<double>(report.darkest), static_cast<double>(report.mean));
  return 0;
}

int Solve(const std::string& scene, const SolveOptions& options) {
  const SolveReport r = SolveLevel(scene, options);
  if (!r.error.empty()) {
    std::printf("%s: error: %s\n", r.file.c_str(), r.error.c_str());
    return 1;
  }
  std::printf("%s: %lld tries in %.1f s on %d processes (%.1f tries/s)\n", r.file.c_str(), r.tries, r.wallSeconds,
              r.workers, r.triesPerSecond());
  if (!r.found) {
    std::printf("%s: no win found\n", r.file.c_str());
    return 1;
  }
  std::printf("%s: best: %.1f s left (%s) with %d touches; played again: %s\n", r.file.c_str(),
              static_cast<double>(r.timeLeft), r.star.c_str(), r.touches, r.provedLine.c_str());
  if (!r.proved) {
    std::printf("%s: error: the best win does not win again from its replay\n", r.file.c_str());
    return 1;
  }
  if (!options.out.empty()) {
    if (!Files::WriteAtomically(options.out, ReplayText(r.replay))) {
      std::printf("%s: error: cannot write %s\n", r.file.c_str(), options.out.c_str());
      return 1;
    }
    std::printf("%s: wrote %s\n", r.file.c_str(), options.out.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLineParser parser("Tools for level makers of Figurine Critters.");
  parser.SetVersion("critters-level " + std::string(Version::Game()), "Print the version and quit");
  parser.RequireSubcommand();

  LevelCheckOptions options;
  std::vector<std::string> scenes;
  CommandLineParser& validate =
      parser.Subcommand("validate", "check levels: loading, spawners, goals, quotas, replays");
  validate.Add("--content-dir", options.contentDirs, "extra content folder searched before the built-in one")
      .ExistingFolder();
  validate.Flag("--verbose", options.verbose, "show the game's log while the levels run");
  validate.Add("scenes", scenes, "scene names (Level_3) or files (<folder>/scenes/<Name>.json)").Required();

  CombineOptions combineOptions;
  std::vector<std::string> combineScenes;
  CommandLineParser& combine =
      parser.Subcommand("combine", "fold each level's mesh colliders into one collider mesh and write the level back");
  combine.Add("--content-dir", combineOptions.contentDirs, "extra content folder searched before the built-in one")
      .ExistingFolder();
  combine.Flag("--verbose", combineOptions.verbose, "show the game's log while the levels load and combine");
  combine
      .Add("scenes", combineScenes,
           "scene names (Level_3) or files (<folder>/scenes/<Name>.json); each needs a GameEngineMeshColliderCombine")
      .Required();

  AmbientOcclusionBakeOptions bake;
  std::string bakeScene;
  CommandLineParser& bakeAo =
      parser.Subcommand("bake-ao", "bake ambient occlusion into a level's meshes as vertex colours");
  bakeAo.Add("--content-dir", bake.contentDirs, "extra content folder searched before the built-in one")
      .ExistingFolder();
  bakeAo.Take<int>(
      "--rays",
      [&](const int& n) -> std::string {
        if (n < 1 || n > 4096) return "must be 1 to 4096";
        bake.rays = n;
        return {};
      },
      "rays per vertex (the scene's setting, or 64)");
  bakeAo.Take<double>(
      "--distance",
      [&](const double& d) -> std::string {
        if (!(d > 0 && d < 1e6)) return "must be more than 0";
        bake.distance = static_cast<float>(d);
        return {};
      },
      "how far a ray looks for geometry, units (the scene's setting, or 2)");
  bakeAo.Take<double>(
      "--intensity",
      [&](const double& i) -> std::string {
        if (!(i >= 0 && i <= 1)) return "must be 0 to 1";
        bake.intensity = static_cast<float>(i);
        return {};
      },
      "how dark a fully hidden vertex gets, 0 to 1 (the scene's setting, or 0.8)");
  bakeAo.Add("scene", bakeScene, "a scene name (Level_3) or file (<folder>/scenes/<Name>.json)").Required();

  SolveOptions solve;
  std::string solveScene;
  CommandLineParser& solveVerb =
      parser.Subcommand("solve", "search for the abilities that win a level with the most time left");
  solveVerb.Add("--content-dir", solve.contentDirs, "extra content folder searched before the built-in one")
      .ExistingFolder();
  solveVerb.Take<double>(
      "--seconds",
      [&](const double& s) -> std::string {
        if (!(s > 0 && s <= 86400)) return "must be more than 0 and at most 86400";
        solve.seconds = s;
        return {};
      },
      "wall seconds to search (60)");
  solveVerb.Take<int>(
      "--jobs",
      [&](const int& n) -> std::string {
        if (n < 1 || n > 1024) return "must be 1 to 1024";
        solve.jobs = n;
        return {};
      },
      "worker processes (one per core)");
  solveVerb.Take<int>(
      "--tries",
      [&](const int& n) -> std::string {
        if (n < 1) return "must be at least 1";
        solve.tries = n;
        return {};
      },
      "stop each worker after this many tries, for a search that repeats exactly");
  solveVerb.Add("--out", solve.out, "write the best win's replay to this file");
  solveVerb.Flag("--verbose", solve.verbose, "show the game's log while the tries run");
  solveVerb.Add("scene", solveScene, "a scene name (Level_3) or file (<folder>/scenes/<Name>.json)").Required();

  std::string error;
  switch (parser.Parse(argc, argv, error)) {
    case CommandLineParser::Result::Printed:
      return 0;
    case CommandLineParser::Result::Refused:
      std::fprintf(stderr, "critters-level: %s\n", error.c_str());
      return 2;
    case CommandLineParser::Result::Go:
      break;
  }
  if (validate.Chosen()) return Validate(scenes, options);
  if (combine.Chosen()) return Combine(combineScenes, combineOptions);
  if (bakeAo.Chosen()) return BakeAo(bakeScene, bake);
  if (solveVerb.Chosen()) return Solve(solveScene, solve);
  return 2;
}
