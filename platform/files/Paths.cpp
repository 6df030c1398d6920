/*
 * Picks the folders for lasting data and for the cache and creates them on each call: under the
 * folder from SetDataDir if one is set, else by the XDG variables.
 */
#include "platform/files/Paths.h"

#include "platform/files/Files.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

std::string gDataDir;

fs::path Xdg(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // A relative value is ignored, and an unset or empty HOME falls back to the temporary folder.
  if (v && *v && fs::path(v).is_absolute()) return fs::path(v) / "figurine-critters";
  const char* home = std::getenv("HOME");
  fs::path base = (home && *home) ? fs::path(home) : fs::temp_directory_path();
  return base / fallback / "figurine-critters";
}

fs::path Ensure(fs::path p) {
  Files::CreateFolders(p);
  return p;
}

}  // namespace

void Paths::SetDataDir(const std::string& dir) { gDataDir = dir; }

fs::path Paths::PersistentData() {
  if (!gDataDir.empty()) return Ensure(fs::path(gDataDir) / "data");
  return Ensure(Xdg("XDG_DATA_HOME", ".local/share"));
}

fs::path Paths::TemporaryCache() {
  if (!gDataDir.empty()) return Ensure(fs::path(gDataDir) / "cache");
  return Ensure(Xdg("XDG_CACHE_HOME", ".cache"));
}
