/*
 * Reads and writes whole files, mostly through POSIX calls. The four read functions share ReadAll;
 * the bounded pair reaches it through ReadBounded, which asks for one byte beyond the limit to
 * tell a full file from one too large. WriteAtomically writes, flushes, closes and renames in that
 * order and removes its temporary file if a step fails. A process-wide hook can make single steps
 * fail.
 */
#include "platform/files/Files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

std::function<bool(std::string_view, const fs::path&)>& Injector() {
  static std::function<bool(std::string_view, const fs::path&)> hook;
  return hook;
}

bool Inject(std::string_view step, const fs::path& p) {
  auto& h = Injector();
  return h && h(step, p);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal before it wrote anything is repeated.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
  // In the browser the files live in memory, mirrored to the page's IndexedDB: a finished
  // write is sent there at once, so a tab closed right after a save keeps it.
  (void)folder;
  EM_ASM({
    if (typeof FS != 'undefined' && FS.syncfs)
      FS.syncfs(
          false, function(e) {
            if (e) console.warn('GameFiles: the save could not be stored in the browser', e);
          });
  });
#else
  // A bare file name has an empty parent path, which stands for the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
#endif
}

}  // namespace

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

/// Reads `file` into `out` (a string or byte vector), at most `cap` bytes: first the size the
/// file says it has, then on until its end in case it grew (or it is a pipe or a device).
template <typename Bytes>
bool ReadAll(const fs::path& file, Bytes& out, std::size_t cap) {
  if (Inject("read", file)) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto readSome = [fd](char* into, std::size_t size) {
    ssize_t n;
    while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {
    }
    return n;
  };
  // Collected apart from `out`, so a failed read leaves the caller's buffer as it was.
  Bytes data;
  struct stat st {};
  std::size_t filled = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // The size from fstat only saves regrowing; a `cap` from a bounded read keeps a huge file from
    // forcing a huge allocation.
    data.resize(std::min(static_cast<std::size_t>(st.st_size), cap));
    while (filled < data.size()) {
      ssize_t n = readSome(reinterpret_cast<char*>(data.data()) + filled, data.size() - filled);
      if (n < 0) return ::close(fd), false;
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    data.resize(filled);
  }
  char buf[16384];
  while (filled < cap) {
    ssize_t n = readSome(buf, std::min(sizeof buf, cap - filled));
    if (n < 0) return ::close(fd), false;
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

template <typename Bytes>
ReadStatus ReadBounded(const fs::path& file, Bytes& out, std::size_t limit) {
  out.clear();
  Bytes data;
  // With a limit of 10, a 25-byte file gives 11 bytes and is TooLarge, while a 10-byte one gives
  // 10 and is Ok. kNoLimit is passed on as it is, since adding 1 would wrap to 0.
  if (!ReadAll(file, data, limit == kNoLimit ? kNoLimit : limit + 1)) return ReadStatus::Failed;
  if (data.size() > limit) return ReadStatus::TooLarge;
  out = std::move(data);
  return ReadStatus::Ok;
}

}  // namespace

bool Files::ReadText(const fs::path& file, std::string& out) { return ReadAll(file, out, kNoLimit); }

bool Files::ReadBytes(const fs::path& file, std::vector<std::uint8_t>& out) { return ReadAll(file, out, kNoLimit); }

ReadStatus Files::ReadTextBounded(const fs::path& file, std::string& out, std::size_t limit) {
  return ReadBounded(file, out, limit);
}

ReadStatus Files::ReadBytesBounded(const fs::path& file, std::vector<std::uint8_t>& out, std::size_t limit) {
  return ReadBounded(file, out, limit);
}

std::string Files::Describe(ReadStatus status, std::size_t limit) {
  switch (status) {
    case ReadStatus::Ok:
      return {};
    case ReadStatus::Failed:
      return "cannot be read";
    case ReadStatus::TooLarge:
      return "the file is larger than " + std::to_string(limit) + " bytes";
    case ReadStatus::LineTooLong:
      return "a line is longer than " + std::to_string(limit) + " bytes";
  }
  return {};
}

bool Files::WriteText(const fs::path& file, std::string_view text) {
  std::ofstream o(file, std::ios::binary | std::ios::trunc);
  if (!o) return false;
  o.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(o);
}

bool Files::WriteAtomically(const fs::path& file, std::string_view bytes, const fs::path& tempName) {
  fs::path tmp = tempName.empty() ? fs::path(file.string() + ".tmp") : tempName;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = !Inject("write", file) && WriteAll(fd, bytes);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ok && !Inject("flush", file) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // rename works only within one file system, so `tempName` has to lie on the same one as `file`.
  if (Inject("rename", file) || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

bool Files::Exists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec);
}

bool Files::Delete(const fs::path& file) {
  std::error_code ec;
  // A file that was not there also gives false.
  return fs::remove(file, ec);
}

bool Files::Move(const fs::path& from, const fs::path& to) {
  return !Inject("move", from) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool Files::CreateFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the answer comes from
  // looking at the folder afterwards.
  return fs::is_directory(folder, ec);
}

bool Files::DeleteFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  // A missing folder counts as deleted: remove_all reports no error for it.
  return !ec;
}

void Files::SetFaultInjector(std::function<bool(std::string_view, const fs::path&)> hook) {
  Injector() = std::move(hook);
}
