#include "platform/files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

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

bool Files::ReadText(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

bool Files::ReadBytes(const fs::path& file, std::vector<std::uint8_t>& out) {
  std::string s;
  if (!ReadText(file, s)) return false;
  out.assign(s.begin(), s.end());
  return true;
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

bool Files::Move(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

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
