/*
 * Turns argv into a filled CommandLine and hands the engine its part of it. Parse resets the
 * struct, registers every option with a local parser that writes into it, runs the parser once and
 * then settles options that depend on each other. A check or a Take handler answers with text:
 * empty means the value is accepted, anything else is the complaint shown to the user. Values are
 * therefore in place only after the parser has run, so rules between options belong behind that
 * call.
 */
#include "app/CommandLine.h"

#include "platform/core/CommandLineParser.h"
#include "platform/core/Format.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/Version.h"
#include "platform/os/DeviceOptions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Both bounds hold for each side of the screen separately, so 16x16384 is accepted.
constexpr int kMinScreen = 16;
constexpr int kMaxScreen = 16384;
// Upper end of both network time options: one hour.
constexpr double kMaxNetSeconds = 3600;
/// Shortest frame time of a headless run, seconds.
constexpr double kMinFrameTime = 0.0001;

/// A value as the message repeats it: quoted, and cut short when it is long.
std::string Shown(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  // An empty value has nothing to quote, so the message ends in "got nothing".
  if (value.empty()) return "nothing";
  if (value.size() <= kLongest) return Format("'{}'", value);
  // A value of 50 characters shows its first 40, then "... (50 characters)", which keeps the
  // refusal on one readable line.
  return Format("'{}...' ({} characters)", value.substr(0, kLongest), value.size());
}

/// The whole text as one number of type T (no sign, space or anything after it); false otherwise.
template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  // The empty test must come first, since front() needs a character. from_chars would take a minus
  // for a signed T, so "-5" is turned away here, before any range is looked at.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  // Both conditions matter: "12px" parses as 12 but stops before the end, and "99999999999"
  // reaches the end but overflows an int, which only ec tells.
  return ec == std::errc() && at == end;
}

/// Whole numbers from `min` to `max`.
template <typename T>
CommandLineParser::Check WholeNumber(T min, T max, std::string_view what = "a whole number") {
  // Built once and copied into the returned check, which is called after this function has
  // returned. `what` is a view and is used up here, so the check keeps no reference to the
  // caller's text.
  const std::string expected = Format("expected {} from {} to {}", what, min, max);
  return [=](const std::string& text) {
    T value{};
    if (ParseWhole(text, value) && value >= min && value <= max) return std::string();
    return Format("{}, got {}", expected, Shown(text));
  };
}

/// What the help text shows beside an option that takes `min` to `max`.
template <typename T>
std::string Range(T min, T max, std::string_view unit = {}) {
  // Without a unit the shorter form avoids a trailing space: "1 to 1024" against "0.0001 to 1 s".
  return unit.empty() ? Format("{} to {}", min, max) : Format("{} to {} {}", min, max, unit);
}

/// Seconds from `min` to `max` (finite; "1e-3" is fine).
CommandLineParser::Check Seconds(double min, double max) {
  const std::string expected = Format("expected seconds from {} to {}", min, max);
  return [=](const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan" as doubles, hence the isfinite test. A minus sign
    // parses too, and is refused by the range because the callers' minimum is never below 0.
    if (!text.empty() && ec == std::errc() && at == end && std::isfinite(value) && value >= min && value <= max)
      return std::string();
    return Format("{}, got {}", expected, Shown(text));
  };
}

/// Any text but an empty one.
CommandLineParser::Check NotEmpty(std::string what) {
  // `what` is captured by value, since the check outlives this call.
  return
      [=](const std::string& text) { return text.empty() ? Format("expected {}, got nothing", what) : std::string(); };
}

/// A folder that exists or can be made: not empty, not an existing file.
std::string FolderToUse(const std::string& text) {
  if (text.empty()) return "expected a folder, got nothing";
  std::error_code ec;
  // Only something that exists and is no folder is refused. The error_code overloads do not throw:
  // a path that cannot be examined counts as not existing and passes, just like a folder still to
  // be made.
  if (std::filesystem::exists(text, ec) && !std::filesystem::is_directory(text, ec))
    return Format("expected a folder, got the file {}", Shown(text));
  return {};
}

/// "WIDTHxHEIGHT" into `w` and `h`; false unless both lie in the screen range.
bool ParseScreen(std::string_view text, int& w, int& h) {
  // Splits at the first x of either case: "1280x720" gives "1280" and "720". With "1280x720x2" the
  // second part is "720x2", which ParseWhole refuses, and "x720" fails on its empty first part.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int a = 0, b = 0;
  if (!ParseWhole(text.substr(0, x), a) || !ParseWhole(text.substr(x + 1), b)) return false;
  if (a < kMinScreen || a > kMaxScreen || b < kMinScreen || b > kMaxScreen) return false;
  // Written only once both numbers have passed, so a refused text leaves the caller's width and
  // height as they were.
  w = a;
  h = b;
  return true;
}

/// Reads "WIDTHxHEIGHT" into `o`; returns what is wrong otherwise.
std::string TakeScreen(const std::string& text, CommandLine& o) {
  if (ParseScreen(text, o.screenWidth, o.screenHeight)) return {};
  return Format("expected WIDTHxHEIGHT, each from {} to {} pixels (for example 1280x720), got {}", kMinScreen,
                kMaxScreen, Shown(text));
}

/// Reads "L,T,R,B" into `o`; returns what is wrong otherwise.
std::string TakeSafeArea(const std::string& text, CommandLine& o) {
  SafeAreaInsets insets;
  std::string error;
  // Only the text is judged here. Whether the insets leave any screen is checked by
  // GameRun::CheckSafeArea once the window is open and its size known; that check quotes the text
  // kept below.
  if (!DeviceOptions::ParseSafeArea(text, insets, error)) return Format("{}, got {}", error, Shown(text));
  o.safeArea = insets;
  o.safeAreaText = text;
  return {};
}

/// The languages of the translation table, by the codes the command line takes.
struct LanguageCode {
  std::string_view code;
  std::string_view name;
};
// LanguageForCode and the refusal message both read this table, so a new row reaches both. The
// help text of --language lists its codes by hand and has to be extended as well.
constexpr LanguageCode kLanguages[] = {{"en", "English"}, {"de", "German"}, {"fr", "French"}};

/// Reads a language code into `o`; returns what is wrong otherwise.
std::string TakeLanguage(const std::string& text, CommandLine& o) {
  // An unknown code leaves the field empty, and that emptiness is the test for failure in the next
  // line.
  o.language = CommandLine::LanguageForCode(text);
  if (!o.language.empty()) return {};
  std::string codes;
  // Gives "en (English), de (German), fr (French)"; the separator is left out while the list is
  // still empty.
  for (const LanguageCode& l : kLanguages) codes += Format("{}{} ({})", codes.empty() ? "" : ", ", l.code, l.name);
  return Format("expected one of {}, got {}", codes, Shown(text));
}

// Returns the status as well as printing, so that Parse can end with a single return statement.
int Refuse(const std::string& reason) {
  std::fprintf(stderr, "critters: %s\n", reason.c_str());
  return 2;
}

}  // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv, CommandLine& o) {
  // Starts from the defaults, so nothing from an earlier use of `o` survives. The three reading
  // limits are 0 in the struct and get their real defaults from ParseLimits here;
  // GameRun::ApplySettings later copies them back as the limits in force.
  o = CommandLine{};
  o.maxDepth = ParseLimits::kDefaultMaxDepth;
  o.maxDocumentBytes = ParseLimits::kDefaultMaxDocumentBytes;
  o.maxLineBytes = ParseLimits::kDefaultMaxLineBytes;
  const std::size_t kMaxBytes = ParseLimits::kMaxBytes;

  CommandLineParser app("Figurine Critters: critters walk, you give them jobs.");
  app.SetVersion(Format("critters {}", Version::Game()), "Print the version and quit");
  app.Flag("--headless", o.headless, "Run without a window, sound device or GL, at a fixed frame time");
  // Take instead of Add lets the handler fill an optional, which keeps "not given" apart from 0. A
  // given 0 runs no frame at all, while an unset value lets GameRun::FrameBudget choose.
  app.Take<int>(
         "--frames",
         [&o](int n) {
           o.frames = n;
           return std::string();
         },
         "Run this many frames, then quit")
      .Checked(WholeNumber(0, INT_MAX, "a number of frames"), Range(0, INT_MAX));
  // The lower bound must stay above zero because FrameBudget divides an hour by this value: 3600 /
  // 0.0001 is 36,000,000 frames, which still fits an int.
  app.Add("--fixed-dt", o.fixedDt, "Frame time of a headless run in seconds (default 1/60)")
      .Checked(Seconds(kMinFrameTime, 1.0), Range(kMinFrameTime, 1.0, "s"));
  app.Add("--data-dir", o.dataDir, "Folder for the save game and caches (default: the XDG folders)")
      .Checked(FolderToUse);
  app.Add("--content-dir", o.contentDirs, "Extra content folder, searched before the built-in one").ExistingFolder();
  app.Add("--scene", o.scene, "Scene to start with (default: scene 0 of the build list)")
      .Checked(NotEmpty("a scene name"));
  app.Flag("--list-scenes", o.listScenes, "Print the build list and quit");
  app.Take<std::string>(
      "--language", [&o](const std::string& text) { return TakeLanguage(text, o); },
      "Language of the game's texts from now on: en, de or fr (stored as the player's choice)");
  app.Take<std::string>(
      "--screen", [&o](const std::string& text) { return TakeScreen(text, o); },
      "Size of the virtual screen of a headless run, or of the window (WxH, default 1280x720)");
  app.Flag("--fullscreen", o.fullscreen, "Open the window full screen");
  app.Add("--audio-out", o.audioOut, "Write the sound of a headless run to this WAV file")
      .Checked(NotEmpty("a file name"));
  app.Take<double>(
         "--net-connect-timeout",
         [&o](double s) {
           o.net.connectTimeoutSeconds = s;
           return std::string();
         },
         "Seconds a web request waits for a connection (default 10; 0: no limit)")
      .Checked(Seconds(0, kMaxNetSeconds), Range(0.0, kMaxNetSeconds, "s"));
  // Range needs 0.0 here: both arguments share one template type, and a plain 0 would be deduced
  // as int beside a double. Seconds has double parameters, so 0 converts.
  app.Take<double>(
         "--net-timeout",
         [&o](double s) {
           o.net.timeoutSeconds = s;
           return std::string();
         },
         "Seconds a web request may take in all (default 30; 0: no limit)")
      .Checked(Seconds(0, kMaxNetSeconds), Range(0.0, kMaxNetSeconds, "s"));
  // The type is spelled out for WholeNumber and Range because the literal 1 is an int and the
  // upper bound a size_t, which would leave T ambiguous.
  app.Take<std::size_t>(
         "--net-max-response-bytes",
         [&o](std::size_t n) {
           o.net.maxResponseBytes = n;
           return std::string();
         },
         "Largest response a web request accepts, bytes (default 16777216)")
      .Checked(WholeNumber<std::size_t>(1, kMaxBytes, "a number of bytes"), Range<std::size_t>(1, kMaxBytes));
  app.Flag("--tv", o.tv, "Couch mode: run as on a TV box (also CRITTERS_TV=1)");
  app.Take<std::string>(
      "--safe-area", [&o](const std::string& text) { return TakeSafeArea(text, o); },
      "Simulate a notched screen: insets in pixels from the left, top, right and bottom (L,T,R,B)");
  app.Add("--max-nesting-depth", o.maxDepth,
          "Deepest nesting a scene, save game, configuration or replay may have (default 256)")
      .Checked(WholeNumber(1, ParseLimits::kMaxDepth, "a depth"), Range(1, ParseLimits::kMaxDepth));
  app.Add("--max-document-bytes", o.maxDocumentBytes,
          "Largest scene, save game, configuration, table or replay read, bytes (default 16777216)")
      .Checked(WholeNumber<std::size_t>(1, kMaxBytes, "a number of bytes"), Range<std::size_t>(1, kMaxBytes));
  app.Add("--max-line-bytes", o.maxLineBytes, "Longest line of a translation table or replay, bytes (default 16384)")
      .Checked(WholeNumber<std::size_t>(1, kMaxBytes, "a number of bytes"), Range<std::size_t>(1, kMaxBytes));
  app.Add("--trace", o.trace, "Write one JSON line per frame: the level's state and every critter")
      .Checked(NotEmpty("a file name"));
  app.Add("--replay", o.replay, "Feed input events from this file (one JSON line each, by frame)").ExistingFile();
  app.Add("--record", o.record,
          "Write what the player does (pointer, keys, controller buttons and axes) as a replay to this file; "
          "the run keeps the fixed frame time so the replay plays back the same")
      .Checked(NotEmpty("a file name"));
  app.Flag("--autoplay", o.autoplay,
           "Let the game play itself through the menus and the levels (runs the debug build configuration)");
  app.Flag("--verify-replays", o.verifyReplays,
           "Play every level's replays headless, print what each won and fail when one no longer wins as it "
           "claims");
  // 0 is not accepted from the user, so a 0 in the field can only mean the option was not given,
  // and VerifyReplays then asks for the number of cores.
  app.Add("--jobs", o.jobs, "Processes --verify-replays plays in side by side (default: one per core)")
      .Checked(WholeNumber(1, 1024, "a number of processes"), Range(1, 1024));
  app.Flag("--debug-ads", o.debugAds, "Log every decision of the ads: where interstitials and the banner show");
  app.Flag("--until-end", o.untilEnd, "Stop when the level ends and print won or lost");
  app.Flag("--print-stars", o.printStars, "Print the stored star of every level (0 none, 3 gold) and quit");
  app.Flag("--steady", o.steady,
           "Advance a window run by the fixed frame time each frame, as a headless run, so that touches "
           "given by frame (a test in the browser) land where they were recorded");
  app.Add("--screenshot", o.screenshot,
          "Draw --frames frames (default 1) in a window at the fixed frame time and write the last as PNG")
      .Checked(NotEmpty("a file name"));
  std::string error;
  // The fields of `o` are written during this call. `error` is read only in the Refused case.
  switch (app.Parse(argc, argv, error)) {
    case CommandLineParser::Result::Printed:  // --help, --version
      return 0;
    case CommandLineParser::Result::Refused:
      return Refuse(error);
    case CommandLineParser::Result::Go:
      break;
  }

  // Options that do not go together.
  if (!o.screenshot.empty()) {
    if (o.headless) return Refuse("--screenshot draws in a window: leave out --headless");
    // An unset count would become -1 for a window run, and RunFrame, which captures at frame count
    // - 1, would never reach its last frame.
    if (!o.frames) o.frames = 1;
    // --frames 0 passes its own range, but leaves no last frame to write.
    if (*o.frames < 1) return Refuse("--screenshot needs at least one frame");
  }
  // No status means the program goes on with the options in `o`.
  return std::nullopt;
}

// The caller passes runHeadless because the final choice may differ from the --headless option:
// GameRun also goes headless when there is no display, and replay checks do so whatever was asked.
EngineOptions CommandLine::ToEngineOptions(bool runHeadless) const {
  EngineOptions eo;
  eo.headless = runHeadless;
  eo.frameTime = fixedDt;
  // A recorded window run and a steady one keep the fixed frame time (GameRun).
  eo.fixedFrameTime = !record.empty() || steady;
  eo.dataDir = dataDir;
  eo.contentDirs = contentDirs;
  eo.screenWidth = screenWidth;
  eo.screenHeight = screenHeight;
  eo.audioOutFile = audioOut;
  // Nobody listens to a headless run that writes no sound: it starts no mixer.
  eo.headlessMix = !audioOut.empty();
  eo.televisionMode = tv;
  eo.safeArea = safeArea;
  eo.net = net;
  eo.language = language;
  return eo;
}

// The comparison is exact, so "DE" is unknown. TakeLanguage relies on the empty result to detect
// that.
std::string CommandLine::LanguageForCode(std::string_view code) {
  for (const LanguageCode& l : kLanguages)
    if (l.code == code) return std::string(l.name);
  return {};
}
