#pragma once
// Runs a program for a test and collects what it printed. The program is started directly
// (no shell); `env` adds or replaces environment variables ("NAME=value") and removes those
// named without a value ("NAME").

#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;  ///< -1 when it could not be started or did not exit normally
  std::string out;
  std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

/// Whether `program` can be found on the PATH.
bool ProgramAvailable(const std::string& program);
