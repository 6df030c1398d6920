#pragma once
// The level checker behind `critters-level validate`: what a level maker needs to know
// before a level is played. One level at a time:
//
//   1. the scene loads (a load error names its file and JSON path, as the game reports it);
//   2. it has a level controller, spawners and goals; no spawner releases a negative number
//      of critters, each has a critter template that loads, no goal has a quota below 1, and
//      the quotas together do not exceed what the spawners release;
//   3. the level runs headless with nobody touching anything, to its end (or until every goal
//      has taken a critter in): a goal no critter reaches is an error, or only a note when the
//      level gives abilities a player can open the way with;
//   4. each of its replays (replays/<Level>.jsonl and replays/<Level>-*.jsonl in the content
//      folders) still wins, with the star its name claims ("<Level>-gold.jsonl"), and the
//      goals critters reach in them count as reached.
//
// Every run uses an engine of its own with a temporary data folder, so nothing is recorded in
// the player's progress.

#include "platform/files/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Engine;

struct LevelCheckOptions {
  /// Content folders searched before the built-in one, in this order.
  std::vector<std::string> contentDirs;
  /// Show the game's log while the levels run.
  bool verbose = false;
};

struct LevelFinding {
  enum class Severity { Error, Note } severity = Severity::Error;
  /// The file the finding is about (a scene, template or replay).
  std::string file;
  /// Where in it: a JSON pointer ("/objects/3/components/0/crittersToSpawn"), "line 4" in a
  /// replay, or empty for the file as a whole.
  std::string where;
  std::string message;

  /// "FILE: WHERE: error: MESSAGE" (or "note:"), the form the tool prints.
  std::string Line() const;
};

struct LevelReport {
  /// The level's scene file, or the argument when no scene was found.
  std::string file;
  std::vector<LevelFinding> findings;
  bool ok() const;
};

/// Checks one level: `scene` is a scene name ("Level_3") looked up in the content folders, or
/// a path to "<folder>/scenes/<Name>.json" (its <folder> is then searched first).
LevelReport CheckLevel(const std::string& scene, const LevelCheckOptions& options);

/// A level named on the command line: its scene name and the content folders to search for
/// it (an argument naming a file in a "scenes" folder searches that folder's parent first).
struct SceneArgument {
  std::string name;
  std::vector<std::string> contentDirs;
  /// Why the argument names no level; empty when it does.
  std::string problem;
};
SceneArgument ReadSceneArgument(const std::string& scene, const std::vector<std::string>& contentDirs);

/// A headless engine for one run of a level tool: a 1280x720 virtual screen, the content
/// folders given (searched before the built-in one) and `dataDir` as its data folder, so that
/// nothing reaches the player's own progress.
std::unique_ptr<Engine> MakeToolEngine(const std::vector<std::string>& contentDirs,
                                       const std::filesystem::path& dataDir);
