#pragma once
// Reading and writing files. Every stored file is written atomically: to a temporary name
// beside it, flushed to disk, then renamed over the old one in one step, and the folder is
// flushed after the rename, so a crash leaves either the old or the new file.
//
// Files from outside (scenes, templates, tables, save games, replays) are read with a size
// limit: at most the limit and one byte more are read, so a huge file or an endless device
// such as /dev/zero is refused at once instead of filling the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// How a read with a size limit ended.
enum class ReadStatus {
  Ok,
  /// The file is missing or cannot be read.
  Failed,
  /// The file holds more bytes than the limit.
  TooLarge,
  /// A line is longer than the line limit (LineReader).
  LineTooLong,
};

class Files {
 public:
  /// The whole file, however large; for files the program wrote itself or trusts.
  static bool ReadText(const std::filesystem::path& file, std::string& out);
  static bool ReadBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out);
  /// The whole file when it holds at most `limit` bytes; reads no more than `limit` + 1 bytes.
  /// `out` is left empty unless the result is Ok.
  static ReadStatus ReadTextBounded(const std::filesystem::path& file, std::string& out, std::size_t limit);
  static ReadStatus ReadBytesBounded(const std::filesystem::path& file, std::vector<std::uint8_t>& out,
                                     std::size_t limit);
  /// What went wrong, for a message after the file's name: "cannot be read", "the file is
  /// larger than 16777216 bytes", "a line is longer than 16384 bytes" (`limit` is the one
  /// the read was given); empty for Ok.
  static std::string Describe(ReadStatus status, std::size_t limit);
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
