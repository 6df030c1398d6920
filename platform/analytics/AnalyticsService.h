#pragma once
// Local stand-in for the analytics SDK: a component on the service's own object that takes
// what the SDK would send (design events with and without a value, progression events,
// custom dimensions) and appends each, as one JSON line, to "analytics.jsonl" in the
// persistent-data folder, so a developer can see what would go out:
//
//   {"time":"2024-03-05T13:30:00.123Z","kind":"design","eventId":"App:Start:Version:1.0.0"}
//   {"time":"...","kind":"design","eventId":"Ad:Rewarded:Show:Location:MenuLevel","value":2.5}
//   {"time":"...","kind":"progression","status":"Complete","eventId":"Level_3"}
//   {"time":"...","kind":"dimension","index":2,"value":"Paid"}
//
// Like the SDK it must be initialised first; events before that are dropped with a warning.

#include "platform/core/Component.h"

#include <filesystem>
#include <string>
#include <string_view>

enum class AnalyticsProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

class AnalyticsService : public Component {
 public:
  /// File below the persistent-data folder that receives the events.
  std::string fileName = "analytics.jsonl";

  void Initialize();
  bool initialized() const { return initialized_; }

  void NewDesignEvent(std::string_view eventId);
  void NewDesignEvent(std::string_view eventId, float value);
  void NewProgressionEvent(AnalyticsProgressionStatus status, std::string_view progression);
  void SetCustomDimension01(std::string_view value);
  void SetCustomDimension02(std::string_view value);
  void SetCustomDimension03(std::string_view value);

  /// Lines written by this service object so far.
  int linesWritten() const { return linesWritten_; }
  std::filesystem::path file() const;

 private:
  void Append(std::string line);
  void Dimension(int index, std::string_view value);
  bool initialized_ = false;
  int linesWritten_ = 0;
};
