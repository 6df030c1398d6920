#pragma once
// Reading and writing files. Every stored file is written atomically: to a temporary name
// beside it, flushed to disk, then renamed over the old one in one step, and the folder is
// flushed after the rename, so a crash leaves either the old or the new file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Files {
 public:
  static bool ReadText(const std::filesystem::path& file, std::string& out);
  static bool ReadBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out);
  /// Plain write (truncate and write); for files whose loss costs nothing.
  static bool WriteText(const std::filesystem::path& file, std::string_view text);
  /// Atomic write through `<file>.tmp` (or `tempName` when given).
  static bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                              const std::filesystem::path& tempName = {});
  static bool Exists(const std::filesystem::path& file);
  static bool Delete(const std::filesystem::path& file);
  /// Renames in one step, replacing `to`.
  static bool Move(const std::filesystem::path& from, const std::filesystem::path& to);
  static bool CreateFolders(const std::filesystem::path& folder);
  /// Deletes a folder and everything in it.
  static bool DeleteFolder(const std::filesystem::path& folder);

  /// Test hook: makes the next matching step fail. Steps are "write", "flush" and "rename" of
  /// WriteAtomically (with the file written), "read" of ReadText and ReadBytes (the file
  /// cannot be opened, as for a player without the right to read it) and "move" of Move
  /// (with the file moved); the hook returns true to inject the failure.
  static void SetFaultInjector(std::function<bool(std::string_view step, const std::filesystem::path&)> hook);
};
