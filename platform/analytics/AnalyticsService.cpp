/*
 * Turns each analytics call into a JSON object stamped with the current UTC time and appends it as
 * one line to a log file below the persistent-data folder. The event methods and the dimension
 * setters build the object, Line serialises it and Append writes it, so the check that Initialize
 * has run sits in one place. The file is opened and closed again for each event, and no handle is
 * held between calls.
 */
#include "platform/analytics/AnalyticsService.h"

#include "platform/core/Log.h"
#include "platform/files/Paths.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

REGISTER_COMPONENT(AnalyticsService) { t.Field("fileName", &AnalyticsService::fileName); }

namespace {

std::string UtcNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps the milliseconds within the current second, which time_t drops: 61123 ms
  // since the epoch gives 123.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

const char* StatusName(AnalyticsProgressionStatus s) {
  switch (s) {
    case AnalyticsProgressionStatus::Start:
      return "Start";
    case AnalyticsProgressionStatus::Complete:
      return "Complete";
    case AnalyticsProgressionStatus::Fail:
      return "Fail";
    default:
      return "Undefined";
  }
}

/// One line of JSON; text that is not valid UTF-8 is written with replacement characters.
std::string Line(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace

std::filesystem::path AnalyticsService::file() const { return Paths::PersistentData() / fileName; }

void AnalyticsService::Initialize() { initialized_ = true; }

void AnalyticsService::Append(std::string line) {
  // An event that comes too early is lost, not queued for a later Initialize.
  if (!initialized_) {
    Log::Warning("AnalyticsService: not initialised, event dropped");
    return;
  }
  // Append mode creates the file when it is absent and keeps the lines already there.
  std::FILE* f = std::fopen(file().c_str(), "ab");
  if (!f) {
    Log::Warning("AnalyticsService: cannot write {}", file().string());
    return;
  }
  line.push_back('\n');
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // fclose stands first so that it runs even after a short write. It also flushes the buffered
  // bytes, so a write error may show up only here, and then the line is not counted.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ++linesWritten_;
}

void AnalyticsService::NewDesignEvent(std::string_view eventId) {
  nlohmann::json j{{"time", UtcNow()}, {"kind", "design"}, {"eventId", std::string(eventId)}};
  Append(Line(j));
}

void AnalyticsService::NewDesignEvent(std::string_view eventId, float value) {
  nlohmann::json j{{"time", UtcNow()}, {"kind", "design"}, {"eventId", std::string(eventId)}, {"value", value}};
  Append(Line(j));
}

void AnalyticsService::NewProgressionEvent(AnalyticsProgressionStatus status, std::string_view progression) {
  nlohmann::json j{{"time", UtcNow()},
                   {"kind", "progression"},
                   {"status", StatusName(status)},
                   {"eventId", std::string(progression)}};
  Append(Line(j));
}

void AnalyticsService::Dimension(int index, std::string_view value) {
  nlohmann::json j{{"time", UtcNow()}, {"kind", "dimension"}, {"index", index}, {"value", std::string(value)}};
  Append(Line(j));
}

void AnalyticsService::SetCustomDimension01(std::string_view value) { Dimension(1, value); }
void AnalyticsService::SetCustomDimension02(std::string_view value) { Dimension(2, value); }
void AnalyticsService::SetCustomDimension03(std::string_view value) { Dimension(3, value); }
