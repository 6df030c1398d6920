#pragma once
// Work spread over processes: each job runs in a worker process of its own (a copy of this one
// made when the work starts), so jobs that each need the whole engine run side by side. A job
// returns its result as text; the results come back in the order of the jobs, whatever order
// the workers finished them in.
//
// Workers take the next job as they become free. A worker that dies leaves its job without a
// result. Where processes cannot be made (one worker asked for, or a platform without them)
// the jobs run here, one after the other.
//
// Start work only while this process runs no other threads: a worker is a copy of the calling
// thread alone.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Workers {

/// The number of cores this process may run on (at least 1).
int Cores();

/// Runs job(0) .. job(count - 1) over at most `workers` processes; an entry is empty where a
/// job's worker died before it gave its result.
std::vector<std::optional<std::string>> Run(std::size_t count, int workers,
                                            const std::function<std::string(std::size_t)>& job);

}  // namespace Workers
