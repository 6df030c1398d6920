/*
 * Runs a child program to its end and returns its exit code and what it printed. Output goes to
 * temporary files instead of pipes, so a child that prints a lot cannot block on a full pipe while
 * the parent waits; the files are read after the wait and then deleted.
 */
#include "tests/support/Subprocess.h"

#include "platform/files/Files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The process id and a random number keep apart the files of tests running at the same time.
fs::path TempFile(const char* what) {
  std::random_device rd;
  return fs::temp_directory_path() /
         ("critters-proc-" + std::to_string(::getpid()) + "-" + std::to_string(rd()) + "-" + what);
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  ProcessResult r;
  if (argv.empty()) return r;
  fs::path outFile = TempFile("out"), errFile = TempFile("err");

  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    // Only the names are compared. "HOME=/x" drops the inherited HOME and is added below; a bare
    // "HOME" drops it and is not added, which removes the variable.
    const std::string name = entry.substr(0, entry.find('='));
    for (const auto& add : env)
      if (add.substr(0, add.find('=')) == name) replaced = true;
    if (!replaced) envStrings.push_back(entry);
  }
  for (const auto& add : env)
    if (add.find('=') != std::string::npos) envStrings.push_back(add);
  // These pointers reach into envStrings, which must not change until the child is started.
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its input sees the end at once instead of waiting for a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    int status = 0;
    pid_t done;
    // A signal can interrupt the wait, so it is taken up again.
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // A child ended by a signal keeps the exit code -1.
    if (done == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  }
  Files::ReadText(outFile, r.out);
  Files::ReadText(errFile, r.err);
  Files::Delete(outFile);
  Files::Delete(errFile);
  return r;
}

bool ProgramAvailable(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p(path);
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}
