#pragma once
// Stand-in for the native rating prompt of the platform plugin. The game hands it how many
// launches and hours must pass before the first prompt and between prompts; the prompt
// keeps its own counters (in "ratingPrompt.json" in the persistent-data folder, like the
// plugin's own preferences) and decides when to ask. Hours are measured between UTC
// instants and never count backwards when the clock is set back.
//
// A desktop has no native rating dialog: "showing" the prompt logs its title and message and
// calls the show handler, which a front end (or a test) can set to present it.

#include <cstdint>
#include <functional>
#include <string>

class RatingPrompt {
 public:
  /// The counters the prompt keeps.
  struct State {
    int launches = 0;               ///< runs that asked for the prompt
    double firstLaunchSeconds = 0;  ///< Unix seconds of the first such run (0: none yet)
    double lastShownSeconds = 0;    ///< Unix seconds of the last prompt (0: never)
    int timesShown = 0;
  };

  /// Counts this run as a launch (once per run) and shows the prompt when at least
  /// `launches` launches and `hoursFirst` hours since the first one have passed, and
  /// `hoursBetween` hours since the last prompt. True when it was shown now.
  static bool AskToRateAppTimed(int launches, float hoursFirst, float hoursBetween, const std::string& title,
                                const std::string& message);
  /// Forgets every counter (a new version may ask again).
  static void Reset();
  static State state();

  /// Presents a shown prompt; empty: only logged.
  static void SetShowHandler(std::function<void(const std::string& title, const std::string& message)> handler);
  /// Test hook: the clock the prompt reads (Unix seconds); empty: the system clock.
  static void SetClock(std::function<double()> clock);
  /// Test hook: starts counting launches of a new run.
  static void BeginNewRun();
};
