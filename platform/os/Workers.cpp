/*
 * Forks copies of the process that draw job numbers from one counter in shared memory and send
 * each result back through a pipe of their own. The parent polls the pipes, cuts the bytes into
 * records and stores each text under its job number, so finishing order does not matter. It then
 * reaps the workers and runs the jobs the counter shows as not taken. With one worker, or without
 * fork or the shared mapping, a plain loop runs the jobs here.
 */
#include "platform/os/Workers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#if defined(__linux__) || defined(__APPLE__)
#define CRITTERS_HAVE_FORK 1
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#endif

namespace Workers {

int Cores() {
#if defined(__linux__)
  cpu_set_t set;
  // The affinity mask can hold fewer cores than the machine has, and only those are open to this
  // process.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

namespace {

std::vector<std::optional<std::string>> RunHere(std::size_t count, const std::function<std::string(std::size_t)>& job) {
  std::vector<std::optional<std::string>> results(count);
  for (std::size_t i = 0; i < count; ++i) results[i] = job(i);
  return results;
}

#if CRITTERS_HAVE_FORK

bool WriteToPipe(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  // write may accept only part of the data, so the rest is offered again until nothing is left.
  while (size > 0) {
    const ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// A worker's loop: takes job numbers from the shared counter and writes each result to `fd`
/// as its number, its length and its text.
[[noreturn]] void WorkerLoop(std::atomic<std::size_t>& next, std::size_t count, int fd,
                             const std::function<std::string(std::size_t)>& job) {
  for (;;) {
    // Each number goes to one worker only. Every worker that runs out steps the counter past the
    // end once: 3 jobs and 2 workers can leave it at 5.
    const std::size_t i = next.fetch_add(1);
    if (i >= count) break;
    const std::string text = job(i);
    const std::uint64_t head[2] = {i, text.size()};
    if (!WriteToPipe(fd, head, sizeof(head)) || !WriteToPipe(fd, text.data(), text.size())) break;
  }
  close(fd);
  // The copy ends here without running the program's exit handlers: they belong to the parent.
  _exit(0);
}

/// Takes the complete records out of `buffer` into `results`.
void TakeRecords(std::string& buffer, std::vector<std::optional<std::string>>& results) {
  std::size_t at = 0;
  for (;;) {
    std::uint64_t head[2];
    if (buffer.size() - at < sizeof(head)) break;
    std::memcpy(head, buffer.data() + at, sizeof(head));
    // An incomplete record stays for the next read. With 30 bytes buffered and a first text of 5,
    // the record takes 16 + 5 = 21 bytes and the last 9 wait.
    if (buffer.size() - at - sizeof(head) < head[1]) break;
    if (head[0] < results.size()) results[head[0]] = buffer.substr(at + sizeof(head), head[1]);
    at += sizeof(head) + head[1];
  }
  buffer.erase(0, at);
}

#endif

}  // namespace

std::vector<std::optional<std::string>> Run(std::size_t count, int workers,
                                            const std::function<std::string(std::size_t)>& job) {
  // Asking for 8 workers with 3 jobs gives 3; a count of 0 gives 0 and ends in RunHere with an
  // empty result.
  workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), count));
#if CRITTERS_HAVE_FORK
  if (workers <= 1) return RunHere(count, job);
  // 1. A job counter all workers share, so a free worker takes the next job.
  void* shared =
      mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return RunHere(count, job);
  auto* next = new (shared) std::atomic<std::size_t>(0);
  // 2. One worker per pipe.
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
  };
  std::vector<Worker> started;
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      for (const Worker& other : started) close(other.fd);
      WorkerLoop(*next, count, fds[1], job);
    }
    // The parent must drop its write end, or read would never report the end of the pipe once the
    // worker exits.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      break;
    }
    started.push_back({pid, fds[0], {}});
  }
  std::vector<std::optional<std::string>> results(count);
  // 3. Read every worker's records until all have closed their ends.
  std::size_t open = started.size();
  while (open > 0) {
    std::vector<pollfd> polls;
    for (const Worker& w : started)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Worker& w : started) {
      if (w.fd < 0) continue;
      const auto p = std::find_if(polls.begin(), polls.end(), [&](const pollfd& q) { return q.fd == w.fd; });
      if (p == polls.end() || p->revents == 0) continue;
      char chunk[65536];
      const ssize_t n = read(w.fd, chunk, sizeof(chunk));
      if (n < 0 && errno == EINTR) continue;
      // End of pipe or a read error: a half-received record is dropped and its job's entry stays
      // empty.
      if (n <= 0) {
        close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.buffer.append(chunk, static_cast<std::size_t>(n));
      TakeRecords(w.buffer, results);
    }
  }
  for (Worker& w : started) {
    // Still open only if polling failed. Closing before waitpid keeps a worker blocked on a full
    // pipe from holding up the wait forever.
    if (w.fd >= 0) close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // 4. Jobs no worker took (none could be started) run here.
  const std::size_t taken = std::min(next->load(), count);
  munmap(shared, sizeof(std::atomic<std::size_t>));
  for (std::size_t i = taken; i < count; ++i) results[i] = job(i);
  return results;
#else
  return RunHere(count, job);
#endif
}

}  // namespace Workers
