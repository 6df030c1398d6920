/*
 * Plays the replays of the build list's levels without a window and reports which still keep their
 * claim. VerifyReplays collects the jobs with ReplayJobs and spreads them over workers; PlayJob
 * plays one in a fresh engine and returns its outcome as JSON text, which Row turns into table
 * cells and a verdict. Jobs and results are matched by index alone, so their order must not change
 * in between. The data folders are temporary, which keeps the player's save game out of the runs.
 */
#include "app/ReplayVerify.h"

#include "level/LevelRunner.h"
#include "level/ReplayCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/files/Paths.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/os/Workers.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<Engine> MakeVerifyEngine(const CommandLine& options, const std::filesystem::path& dataDir) {
  // The folder and the screen size are settings of the whole program, so they are put in place
  // before the engine is constructed.
  Paths::SetDataDir(dataDir.string());
  Screen::SetSize(options.screenWidth, options.screenHeight);
  EngineOptions eo = options.ToEngineOptions(true);
  // ToEngineOptions has copied the user's --data-dir, which would lead back to the real save game;
  // it has to be replaced after that call.
  eo.dataDir = dataDir.string();
  // Otherwise every replay would be given the same --audio-out file to write.
  eo.audioOutFile.clear();
  return std::make_unique<Engine>(eo);
}

/// Plays one replay in an engine of its own; the outcome as a JSON text (a worker's result).
std::string PlayJob(const CommandLine& options, const ReplayJob& job) {
  Json out;
  // Declared before the engine and so destroyed after it: the folder is still there while the
  // engine shuts down.
  TemporaryFolder data;
  std::vector<ReplayEvent> events;
  std::string error;
  if (data.path().empty()) {
    error = "no temporary folder to play in";
  } else if (!LevelRunner::ReadReplay(job.file, events, error)) {
  } else {
    std::unique_ptr<Engine> engine = MakeVerifyEngine(options, data.path());
    error = engine->scenes().LoadSceneNow(job.level);
    if (error.empty()) {
      // An outcome may carry an error as well as its values, so both are passed on.
      const ReplayOutcome o = PlayLoadedLevel(*engine, std::move(events));
      error = o.error;
      out = {{"ended", o.ended},
             {"won", o.won},
             {"saved", o.saved},
             {"required", o.required},
             {"timeLeft", o.timeLeft},
             {"star", static_cast<int>(o.star)},
             {"saidCannotBeWon", o.saidCannotBeWon}};
    }
  }
  // Row looks for this key before it reads any value, so an error outweighs an outcome stored
  // beside it.
  if (!error.empty()) out["error"] = error;
  return out.dump();
}

/// A table row's cells from a worker's result; false when the replay does not keep its claim.
bool Row(const ReplayJob& job, const std::optional<std::string>& result, std::vector<std::string>& cells) {
  const ReplayClaim claim = ClaimOfReplay(job.level, job.file);
  // Three cells here and three more on each way out make six, as many as the table's heading has.
  // The column widths are sized by the heading, so a longer row would write past them.
  cells = {job.level, job.file.filename().string(), ClaimName(claim)};
  // Parsing with exceptions switched off turns broken text into a discarded value, which the next
  // test treats like a missing result.
  Json j = result ? Json::parse(*result, nullptr, false) : Json();
  if (!result || j.is_discarded() || !j.is_object()) {
    cells.insert(cells.end(), {"failed: the run ended early", "-", "-"});
    return false;
  }
  if (j.contains("error")) {
    cells.insert(cells.end(), {"failed: " + j["error"].get<std::string>(), "-", "-"});
    return false;
  }
  ReplayOutcome o;
  // A missing key falls back to a value that claims nothing: not ended, not won, no star.
  o.ended = j.value("ended", false);
  o.won = j.value("won", false);
  o.saved = j.value("saved", 0);
  o.required = j.value("required", 0);
  o.timeLeft = j.value("timeLeft", 0.0f);
  o.star = static_cast<LevelResult::Star>(j.value("star", 0));
  o.saidCannotBeWon = j.value("saidCannotBeWon", false);
  // Reads for example "won 12/10" for 12 saved where 10 were required; the counts are dropped when
  // the level did not end.
  std::string outcome = !o.ended ? "did not end" : Format("{} {}/{}", o.won ? "won" : "lost", o.saved, o.required);
  if (o.won && o.saidCannotBeWon) outcome += " (said it could not be won)";
  cells.insert(cells.end(), {outcome, StarName(o.star), Format("{:.1f}", o.timeLeft)});
  // The verdict comes from the claim and the outcome together, not from the words in the result
  // column.
  return KeepsClaim(claim, o);
}

}  // namespace

std::vector<ReplayJob> ReplayJobs(const CommandLine& options) {
  TemporaryFolder data;
  std::vector<ReplayJob> jobs;
  // This engine plays nothing; it is started only to learn the build list and the content folders,
  // and is gone when the jobs are returned.
  std::unique_ptr<Engine> engine = MakeVerifyEngine(options, data.path());
  const std::vector<std::string> list = engine->scenes().buildList();
  for (const std::string& scene : list)
    for (const auto& file : ReplaysOfLevel(scene, engine->resources().contentDirs())) jobs.push_back({scene, file});
  return jobs;
}

int VerifyReplays(const CommandLine& options) {
  const auto start = std::chrono::steady_clock::now();
  // Switched off before the first engine starts, so that log lines do not mix with the table.
  Log::SetConsoleEnabled(false);
  const std::vector<ReplayJob> jobs = ReplayJobs(options);
  if (jobs.empty()) {
    std::fprintf(stderr, "critters: --verify-replays: no level of the build list has a replay\n");
    return 1;
  }
  const int workers = options.jobs > 0 ? options.jobs : Workers::Cores();
  // results[i] belongs to jobs[i]. The function run by the workers refers to `options` and `jobs`
  // directly, so both must stay unchanged until Run returns.
  const auto results = Workers::Run(jobs.size(), workers, [&](std::size_t i) { return PlayJob(options, jobs[i]); });
  // 1. The rows, then the table with its columns as wide as their widest cell.
  std::vector<std::vector<std::string>> rows = {{"level", "replay", "claim", "result", "star", "time left"}};
  std::vector<std::string> failing;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::vector<std::string> cells;
    // Row fills the cells even when it returns false, so a failed replay still gets its line in
    // the table.
    if (!Row(jobs[i], results[i], cells)) failing.push_back(jobs[i].file.filename().string());
    rows.push_back(std::move(cells));
  }
  std::vector<std::size_t> width(rows.front().size(), 0);
  for (const auto& r : rows)
    for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  for (const auto& r : rows) {
    std::string line;
    // Every cell but the last is padded to its column's width and followed by two spaces; the last
    // stays bare, so lines have no trailing blanks.
    for (std::size_t c = 0; c < r.size(); ++c) line += c + 1 < r.size() ? Format("{:<{}}  ", r[c], width[c]) : r[c];
    std::printf("%s\n", line.c_str());
  }
  // 2. The verdict.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failing.empty()) {
    // Workers beyond the number of jobs have nothing to play: with 8 workers and 3 replays the
    // line says 3 processes.
    std::printf("critters: all %zu replays win as they claim (%d processes, %.1f s)\n", jobs.size(),
                std::min<int>(workers, static_cast<int>(jobs.size())), seconds);
    return 0;
  }
  std::string names;
  for (const std::string& n : failing) names += (names.empty() ? "" : ", ") + n;
  std::printf("critters: %zu of %zu replays no longer win as they claim: %s (%.1f s)\n", failing.size(), jobs.size(),
              names.c_str(), seconds);
  // GameRun::Run returns this as the exit status. 1 stands for a failed check, apart from the 2 of
  // a refused command line.
  return 1;
}
