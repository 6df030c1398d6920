#pragma once
// The game's folders: persistent data (save game, caches that must survive) and the
// temporary cache. XDG conventions by default; --data-dir moves both below one folder.

#include <filesystem>
#include <string>

class Paths {
 public:
  /// Sets the data folder override (empty: XDG). Both folders are created on first use.
  static void SetDataDir(const std::string& dir);
  /// $XDG_DATA_HOME/figurine-critters, default ~/.local/share/figurine-critters;
  /// <data-dir>/data with --data-dir.
  static std::filesystem::path PersistentData();
  /// $XDG_CACHE_HOME/figurine-critters, default ~/.cache/figurine-critters;
  /// <data-dir>/cache with --data-dir.
  static std::filesystem::path TemporaryCache();
};
