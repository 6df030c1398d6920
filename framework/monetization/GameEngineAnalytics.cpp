/*
 * Passes game events and three custom dimensions to an analytics service created from a template.
 * Awake creates that service, and later calls reach it through analyticsService, dropping the
 * event when there is none. The switches are read from the game profile on each call, so a changed
 * profile takes effect with the next event. CleanEventPart prepares a single part of an event path
 * and touches no state.
 */
#include "framework/monetization/GameEngineAnalytics.h"

#include "framework/core/GameEngineGameProfile.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineAnalytics) {
  t.Field("analyticsServiceTemplate", &GameEngineAnalytics::analyticsServiceTemplate);
  t.Field("customDimension01", &GameEngineAnalytics::customDimension01);
  t.Field("customDimension02", &GameEngineAnalytics::customDimension02);
  t.Field("customDimension03", &GameEngineAnalytics::customDimension03);
}

namespace {

struct Switches {
  bool disableAnalytics = false;
  bool debugAnalytics = false;
  bool isDebugBuild = false;
};

Switches Read() {
  Switches s;
  // Without a profile all switches stay false, which means events are sent and not logged.
  if (GameEngineGameProfileBase* p = GameEngineGameProfileBase::Current()) {
    s.disableAnalytics = p->disableAnalytics;
    s.debugAnalytics = p->debugAnalytics;
    s.isDebugBuild = p->isDebugBuild;
  }
  return s;
}

}  // namespace

void GameEngineAnalytics::Awake() {
  if (Read().isDebugBuild) return;  // a debug build has no service at all
  const Widget* root = analyticsServiceTemplate.Root();
  if (!root) {
    Log::Warning("GameEngineAnalytics: no analytics service template; events are not sent");
    return;
  }
  Widget* service = Instantiate(root, &widget()->transform());
  AnalyticsService* s = service ? service->GetComponentInChildren<AnalyticsService>(true) : nullptr;
  if (!s) {
    // The created widget stays, but analyticsService is left unset, so events pass MaySend and
    // then go nowhere.
    Log::Warning("GameEngineAnalytics: the analytics service template has no AnalyticsService");
    return;
  }
  analyticsService = s;
  s->Initialize();
}

// Logging comes before the debug build check, so a debug build with debugAnalytics set still shows
// what would have been sent.
bool GameEngineAnalytics::MaySend(const std::string& logLine) const {
  Switches s = Read();
  // 1. Switched off: nothing at all.
  if (s.disableAnalytics) return false;
  // 2. Logged when asked.
  if (s.debugAnalytics) Log::Info("{}", logLine);
  // 3. A debug build only logs. (This build never runs inside an editor.)
  return !s.isDebugBuild;
}

void GameEngineAnalytics::DesignEvent(std::string_view path) {
  if (!MaySend("GameEngineAnalytics: DesignEvent: " + std::string(path))) return;
  if (AnalyticsService* s = analyticsService.Get()) s->NewDesignEvent(path);
}

void GameEngineAnalytics::DesignEvent(std::string_view path, float value) {
  if (!MaySend(Format("GameEngineAnalytics: DesignEvent: {} -> {}", path, value))) return;
  if (AnalyticsService* s = analyticsService.Get()) s->NewDesignEvent(path, value);
}

void GameEngineAnalytics::ProgressEvent(std::string_view progressEvent) {
  if (!MaySend("GameEngineAnalytics: ProgressEvent: " + std::string(progressEvent))) return;
  if (AnalyticsService* s = analyticsService.Get())
    s->NewProgressionEvent(AnalyticsProgressionStatus::Complete, progressEvent);
}

void GameEngineAnalytics::SetCustomDimension(int index, std::string_view value) {
  // 1. Only dimensions 1 to 3.
  std::string* stored = index == 1   ? &customDimension01
                        : index == 2 ? &customDimension02
                        : index == 3 ? &customDimension03
                                     : nullptr;
  // An index such as 0 or 4 selects no field and is ignored without a log line.
  if (!stored) return;
  // 2. Nothing new.
  if (*stored == value) return;
  // 3. Keep it.
  *stored = value;
  Switches s = Read();
  // 4. Switched off: kept, not sent.
  if (s.disableAnalytics) return;
  // 5. Logged when asked.
  if (s.debugAnalytics) Log::Info("GameEngineAnalytics: SetCustomDimension{} -> {}", index, value);
  // 6. A debug build only logs.
  if (s.isDebugBuild) return;
  // 7. To the service.
  AnalyticsService* service = analyticsService.Get();
  if (!service) return;
  if (index == 1) service->SetCustomDimension01(value);
  if (index == 2) service->SetCustomDimension02(value);
  if (index == 3) service->SetCustomDimension03(value);
}

// Makes text usable as one part of a colon-separated path. "  a::b " becomes "a b": the leading
// blanks are dropped, the two colons collapse into one blank, and the trailing blank is removed
// after the loop.
std::string GameEngineAnalytics::CleanEventPart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = true;  // drops leading blanks and collapses runs
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    // The unsigned copy matters here: as a signed char, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    bool separatorOrControl = c == ':' || u < 0x20 || u == 0x7f || c == ' ';
    if (separatorOrControl) {
      if (!blank) out.push_back(' ');
      blank = true;
      continue;
    }
    out.push_back(c);
    blank = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > kMaxPartLength) {
    // Cut before a UTF-8 continuation byte so no character is split.
    size_t cut = kMaxPartLength;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    // If the limit falls on the second byte of "é" (C3 A9), the loop above steps back to C3 and
    // the whole character goes. The cut can expose a blank, hence the second trim.
    out.resize(cut);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  // Text made only of blanks, colons or control characters ends up empty, and a path part must not
  // be.
  return out.empty() ? "Unknown" : out;
}
