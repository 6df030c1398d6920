/*
 * Decides from a small JSON state file whether a rating prompt is due, and keeps that file up to
 * date. An ask loads the counters, counts the run once, tests the limits, stores the result and
 * only then calls the show handler. The handler, the clock and the once-per-run flag are
 * process-wide, while the counters are read from disk again on each ask.
 */
#include "platform/os/RatingPrompt.h"

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

struct Hooks {
  std::function<void(const std::string&, const std::string&)> show;
  std::function<double()> clock;
  bool launchCounted = false;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

double NowSeconds() {
  if (hooks().clock) return hooks().clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::filesystem::path StateFile() { return Paths::PersistentData() / "ratingPrompt.json"; }

RatingPrompt::State Load() {
  RatingPrompt::State s;
  std::string text;
  if (!Files::ReadText(StateFile(), text)) return s;
  try {
    auto j = nlohmann::json::parse(text);
    s.launches = j.value("launches", 0);
    s.firstLaunchSeconds = j.value("firstLaunchSeconds", 0.0);
    s.lastShownSeconds = j.value("lastShownSeconds", 0.0);
    s.timesShown = j.value("timesShown", 0);
  } catch (const std::exception&) {
    Log::Warning("RatingPrompt: its counters could not be read; starting them again");
    // A field of the wrong type throws after earlier ones were filled, so all go back to zero
    // together.
    s = {};
  }
  return s;
}

void Store(const RatingPrompt::State& s) {
  nlohmann::json j{{"launches", s.launches},
                   {"firstLaunchSeconds", s.firstLaunchSeconds},
                   {"lastShownSeconds", s.lastShownSeconds},
                   {"timesShown", s.timesShown}};
  if (!Files::WriteAtomically(StateFile(), j.dump())) Log::Warning("RatingPrompt: could not store its counters");
}

/// Hours from `from` to `to`, never negative (a clock set back counts as no time).
double HoursBetween(double from, double to) { return to > from ? (to - from) / 3600.0 : 0.0; }

}  // namespace

bool RatingPrompt::AskToRateAppTimed(int launches, float hoursFirst, float hoursBetween, const std::string& title,
                                     const std::string& message) {
  State s = Load();
  double now = NowSeconds();
  if (!hooks().launchCounted) {
    hooks().launchCounted = true;
    ++s.launches;
    if (s.firstLaunchSeconds <= 0) s.firstLaunchSeconds = now;
  }
  // With launches 3, hoursFirst 24 and hoursBetween 48, a third launch 108000 seconds (30 hours)
  // after the first shows the prompt; the next is due 48 hours after that.
  bool show = s.launches >= launches && HoursBetween(s.firstLaunchSeconds, now) >= hoursFirst &&
              (s.lastShownSeconds <= 0 || HoursBetween(s.lastShownSeconds, now) >= hoursBetween);
  if (show) {
    s.lastShownSeconds = now;
    ++s.timesShown;
  }
  // Stored even when nothing is shown, to keep the launch count, and before the handler runs, so a
  // handler that ends the process does not lose the record of this prompt.
  Store(s);
  if (show) {
    Log::Info("RatingPrompt: {} {}", title, message);
    if (hooks().show) hooks().show(title, message);
  }
  return show;
}

void RatingPrompt::Reset() {
  Files::Delete(StateFile());
  // Lets the next ask in this same run count as launch 1 and set a new first-launch time.
  hooks().launchCounted = false;
}

RatingPrompt::State RatingPrompt::state() { return Load(); }

void RatingPrompt::SetShowHandler(std::function<void(const std::string&, const std::string&)> handler) {
  hooks().show = std::move(handler);
}

void RatingPrompt::SetClock(std::function<double()> clock) { hooks().clock = std::move(clock); }

void RatingPrompt::BeginNewRun() { hooks().launchCounted = false; }
