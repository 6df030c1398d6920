#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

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
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace {

/// Reads a whole file into `out` (a string or byte vector): one read of the size the file
/// has, then on until the end in case it grew.
template <typename Bytes>
bool ReadAll(const fs::path& file, Bytes& out) {
  if (Inject("read", file)) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto readSome = [fd](char* into, size_t size) {
    ssize_t n;
    while ((n = ::read(fd, into, size)) < 0 && errno == EINTR) {
    }
    return n;
  };
  Bytes data;
  struct stat st {};
  size_t filled = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    data.resize(static_cast<size_t>(st.st_size));
    while (filled < data.size()) {
      ssize_t n = readSome(reinterpret_cast<char*>(data.data()) + filled, data.size() - filled);
      if (n < 0) return ::close(fd), false;
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    data.resize(filled);
  }
  char buf[16384];
  for (;;) {
    ssize_t n = readSome(buf, sizeof buf);
    if (n < 0) return ::close(fd), false;
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

}  // namespace

bool Files::ReadText(const fs::path& file, std::string& out) { return ReadAll(file, out); }

bool Files::ReadBytes(const fs::path& file, std::vector<std::uint8_t>& out) { return ReadAll(file, out); }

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
  ok = ok && !Inject("flush", file) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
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
  return fs::remove(file, ec);
}

bool Files::Move(const fs::path& from, const fs::path& to) {
  return !Inject("move", from) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool Files::CreateFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

bool Files::DeleteFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  return !ec;
}

void Files::SetFaultInjector(std::function<bool(std::string_view, const fs::path&)> hook) {
  Injector() = std::move(hook);
}
