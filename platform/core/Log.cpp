#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {

LogCapture* gCapture = nullptr;
bool gConsoleEnabled = true;
LogLevel gConsoleLevel = LogLevel::Info;

spdlog::logger& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_st("critters");
    l->set_pattern("%^[%l]%$ %v");
    l->set_level(spdlog::level::trace);
    return l;
  }();
  return *logger;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  if (gCapture) gCapture->entries_.push_back({level, std::string(message)});
  if (!gConsoleEnabled || level < gConsoleLevel) return;
  switch (level) {
    case LogLevel::Info:
      Console().info("{}", message);
      break;
    case LogLevel::Warning:
      Console().warn("{}", message);
      break;
    case LogLevel::Error:
      Console().error("{}", message);
      break;
  }
}

void Log::SetConsoleLevel(LogLevel level) { gConsoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { gConsoleEnabled = enabled; }

LogCapture::LogCapture() : outer_(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = outer_; }

int LogCapture::Count(LogLevel level, std::string_view needle) const {
  int n = 0;
  for (const auto& e : entries_)
    if (e.level == level && e.message.find(needle) != std::string::npos) ++n;
  return n;
}

bool LogCapture::Contains(std::string_view needle) const {
  for (const auto& e : entries_)
    if (e.message.find(needle) != std::string::npos) return true;
  return false;
}
