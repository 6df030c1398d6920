/*
 * Simulates an ad network inside the game: placements count down to ready, Show puts one on
 * screen, and Tick drives the timers. Listener calls are queued in pending_ and run at the end of
 * Tick, so no callback arrives from inside Show or Initialize. A shown ad passes from Show through
 * its start callback to Finish, which is reached by Close, by Skip or by the video's timer. The
 * widgets only mirror this state, so an ad runs its course even without a view.
 */
#include "platform/ads/AdNetwork.h"

#include "platform/ads/AdNetworkView.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

REGISTER_COMPONENT(AdNetworkView) {
  t.Field("labelTitle", &AdNetworkView::labelTitle);
  t.Field("labelCountdown", &AdNetworkView::labelCountdown);
  t.Field("buttonClose", &AdNetworkView::buttonClose);
  t.Field("buttonSkip", &AdNetworkView::buttonSkip);
  t.Operation("OnClose", &AdNetworkView::OnClose);
  t.Operation("OnSkip", &AdNetworkView::OnSkip);
}

// The buttons act on the one shared network, which ignores a press when the ad cannot be closed or
// skipped at that moment.
void AdNetworkView::OnClose() { AdNetwork::Get().Close(); }
void AdNetworkView::OnSkip() { AdNetwork::Get().Skip(); }

namespace {

// A function-local static is built on first use, so it does not depend on the order of static
// initialisers in other files.
AdNetwork& TheNetwork() {
  static AdNetwork network;
  return network;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Accepts only a complete, finite, non-negative number: "8" and "2.5" read, while "8s", "-1" and
// empty text return false and leave out unchanged. from_chars also reads "inf" and "nan", hence
// the isfinite test.
bool ReadSeconds(std::string_view text, float& out) {
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

/// Runs the network's timers every frame on unscaled time and starts each engine afresh.
class AdNetworkSystem : public EngineSystem {
 public:
  AdNetworkSystem() {
    // Reset also puts the settings back to their defaults, so the environment variable has to be
    // read after it.
    TheNetwork().Reset();
    if (const char* text = std::getenv("CRITTERS_ADS")) TheNetwork().settings = AdNetworkSettings::Parse(text);
  }
  // Clears the listener pointer and the queued callbacks, so neither carries over into the next
  // engine run.
  ~AdNetworkSystem() override { TheNetwork().Reset(); }
  void BeginFrame() override { TheNetwork().Tick(Time::unscaledDeltaTime()); }
};

// The constant is there for its initialiser, which registers the system during static
// initialisation.
[[maybe_unused]] const int kAdNetworkSystem =
    RegisterEngineSystem("AdNetwork", 50, [](Engine&) { return std::make_unique<AdNetworkSystem>(); });

constexpr const char* kInterstitialTemplate = "AdNetworkInterstitial";
constexpr const char* kRewardedTemplate = "AdNetworkRewarded";
constexpr const char* kBannerTemplate = "AdNetworkBanner";

Widget* MakeFromTemplate(const char* name) {
  std::shared_ptr<Template> t = Resources::Get().LoadTemplate(name);
  if (!t || !t->root) {
    Log::Warning("AdNetwork: no template \"{}\"; the test ad runs unseen", name);
    return nullptr;
  }
  Widget* w = Instantiate(t->root);
  // Kept across scene loads, since an ad or banner may outlast the scene it was opened in.
  if (w) DontDestroyOnLoad(w);
  return w;
}

}  // namespace

// Takes one comma-separated word per pass and splits it at the first '='. For "ready=8, noFill"
// the first pass sets readySeconds to 8 and the second sets noFill. "noFill=1" is refused, because
// the two flags take no value; empty words are passed over silently.
AdNetworkSettings AdNetworkSettings::Parse(std::string_view text) {
  AdNetworkSettings s;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view word = TrimBlanks(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (word.empty()) continue;
    size_t eq = word.find('=');
    std::string_view name = TrimBlanks(word.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view() : TrimBlanks(word.substr(eq + 1));
    bool ok = true;
    if (name == "noFill" && eq == std::string_view::npos)
      s.noFill = true;
    else if (name == "error" && eq == std::string_view::npos)
      s.error = true;
    else if (name == "ready")
      ok = ReadSeconds(value, s.readySeconds);
    else if (name == "video")
      ok = ReadSeconds(value, s.videoSeconds);
    else if (name == "close")
      ok = ReadSeconds(value, s.interstitialCloseSeconds);
    else
      ok = false;
    if (!ok) Log::Warning("AdNetwork: setting '{}' not understood, skipped", word);
  }
  return s;
}

AdNetwork& AdNetwork::Get() { return TheNetwork(); }

void AdNetwork::Reset() {
  // The objects of an ended engine are gone with it; nothing to destroy here.
  *this = AdNetwork();
}

void AdNetwork::RemoveListener(AdNetworkListener* listener) {
  // The comparison keeps a late removal by an old listener from clearing a newer one.
  if (listener_ == listener) listener_ = nullptr;
}

void AdNetwork::SetMetaData(const std::string& category, const std::string& key, const std::string& value) {
  metaData_[{category, key}] = value;
}

std::string AdNetwork::MetaData(const std::string& category, const std::string& key) const {
  auto it = metaData_.find({category, key});
  return it == metaData_.end() ? std::string() : it->second;
}

// Defining an id again restarts its wait. The wait runs down only while the network is
// initialised, so placements may be defined before or after Initialize.
void AdNetwork::DefinePlacement(const std::string& placementId, AdPlacementKind kind) {
  if (placementId.empty()) return;
  Placement& p = placements_[placementId];
  p.kind = kind;
  p.ready = false;
  p.readyIn = settings.readySeconds;
}

// Each successful call restarts the wait of all placements. An empty game id also switches off a
// network that was already initialised.
void AdNetwork::Initialize(const std::string& gameId, bool testMode) {
  gameId_ = gameId;
  testMode_ = testMode;
  initialized_ = !gameId.empty();
  if (!initialized_) {
    pending_.push_back([this] {
      if (listener_) listener_->OnAdNetworkError("initialisation failed: no game id");
    });
    return;
  }
  for (auto& [id, p] : placements_) {
    p.ready = false;
    p.readyIn = settings.readySeconds;
  }
}

bool AdNetwork::IsReady(const std::string& placementId) const {
  auto it = placements_.find(placementId);
  return initialized_ && it != placements_.end() && it->second.ready;
}

// The first check that fails queues its error and ends the call, leaving an ad already on screen
// untouched.
void AdNetwork::Show(const std::string& placementId) {
  auto error = [this](std::string message) {
    pending_.push_back([this, message = std::move(message)] {
      if (listener_) listener_->OnAdNetworkError(message);
    });
  };
  auto it = placements_.find(placementId);
  if (!initialized_) return error("not initialised");
  if (it == placements_.end() || it->second.kind == AdPlacementKind::Banner)
    return error("no full-screen placement '" + placementId + "'");
  if (!showing_.empty()) return error("an ad is already showing");
  if (!it->second.ready) return error("placement '" + placementId + "' is not ready");
  if (settings.error) {
    // The network takes the request and fails to play it.
    it->second.ready = false;
    // The failed placement waits its full time again, after which Tick reports it ready once more.
    it->second.readyIn = settings.readySeconds;
    return error("test ad '" + placementId + "' could not be played");
  }
  // Showing uses the placement up; its next wait begins only in Finish.
  it->second.ready = false;
  showing_ = placementId;
  showingKind_ = it->second.kind;
  secondsLeft_ = showingKind_ == AdPlacementKind::Rewarded ? settings.videoSeconds : settings.interstitialCloseSeconds;
  // Holds the countdown in Tick until the start callback is due, so the frame that announces the
  // ad takes no time off it.
  startPending_ = true;
  MakeView();
  pending_.push_back([this, placementId] {
    startPending_ = false;
    if (listener_) listener_->OnAdNetworkStart(placementId);
  });
}

void AdNetwork::Close() {
  if (!CanClose()) return;
  Finish(AdShowResult::Finished);
}

void AdNetwork::Skip() {
  // At zero the video counts as watched, so a skip that late is ignored.
  if (showing_.empty() || showingKind_ != AdPlacementKind::Rewarded || secondsLeft_ <= 0) return;
  Finish(AdShowResult::Skipped);
}

void AdNetwork::Finish(AdShowResult result) {
  // The id is copied because showing_ is cleared next, while the placement lookup and the callback
  // still need it. With showing_ already empty, a listener may call Show for another ready ad from
  // its finish callback.
  std::string placementId = showing_;
  showing_.clear();
  secondsLeft_ = 0;
  DropView();
  if (auto it = placements_.find(placementId); it != placements_.end()) it->second.readyIn = settings.readySeconds;
  pending_.push_back([this, placementId, result] {
    if (listener_) listener_->OnAdNetworkFinish(placementId, result);
  });
}

// A banner does not wait to be ready: it needs an initialised network, a defined banner placement
// and fill.
void AdNetwork::ShowBanner(const std::string& placementId) {
  auto it = placements_.find(placementId);
  if (!initialized_ || it == placements_.end() || it->second.kind != AdPlacementKind::Banner || settings.noFill) {
    pending_.push_back([this, placementId] {
      if (listener_) listener_->OnAdNetworkError("no banner for '" + placementId + "'");
    });
    return;
  }
  bannerPlacement_ = placementId;
  if (bannerShown_) return;
  bannerShown_ = true;
  MakeBanner();
}

void AdNetwork::HideBanner(bool destroy) {
  bannerShown_ = false;
  // A banner that is only switched off is reused by the next MakeBanner; a destroyed one is built
  // again from its template.
  if (banner_ && !destroy) {
    banner_->SetActive(false);
    return;
  }
  DropBanner();
}

void AdNetwork::Tick(float dt) {
  // 1. Placements become ready once their time has passed (never without fill, and not the
  // one on screen).
  if (initialized_ && !settings.noFill) {
    for (auto& [id, p] : placements_) {
      if (p.ready || id == showing_) continue;
      // With readyIn at 1 and dt 0.25, the fourth Tick reaches 0 and makes the placement ready.
      p.readyIn -= dt;
      if (p.readyIn > 0) continue;
      p.ready = true;
      // The id is copied into the closure, so the queued call does not depend on the map entry.
      pending_.push_back([this, id = id] {
        if (listener_) listener_->OnAdNetworkReady(id);
      });
    }
  }
  // 2. The ad on screen counts down once it has started.
  if (!showing_.empty() && !startPending_) {
    if (secondsLeft_ > 0) secondsLeft_ = std::max(0.0f, secondsLeft_ - dt);
    // A rewarded video completes by itself at zero; an interstitial stays up until Close is
    // called.
    if (showingKind_ == AdPlacementKind::Rewarded && secondsLeft_ <= 0) {
      Finish(AdShowResult::Finished);
    } else {
      UpdateView();
    }
  }
  // 3. The callbacks of the last frame.
  std::vector<std::function<void()>> calls;
  // Swapping empties the queue before the calls run, so a listener may call Show or Close from a
  // callback: the new entry waits for the next Tick instead of growing the vector being iterated.
  // Entries queued by the two steps above still go out in this Tick.
  calls.swap(pending_);
  for (auto& call : calls) call();
}

void AdNetwork::MakeView() {
  DropView();
  Widget* w = MakeFromTemplate(showingKind_ == AdPlacementKind::Rewarded ? kRewardedTemplate : kInterstitialTemplate);
  // A missing template leaves the view empty; the ad's timers and callbacks do not depend on it.
  view_ = w;
  if (!w) return;
  if (auto* v = w->GetComponentInChildren<AdNetworkView>(true); v && v->labelTitle)
    v->labelTitle->SetText("TEST AD  " + showing_);
  UpdateView();
}

void AdNetwork::UpdateView() {
  Widget* w = view_.Get();
  auto* v = w ? w->GetComponentInChildren<AdNetworkView>(true) : nullptr;
  if (!v) return;
  const bool closable = secondsLeft_ <= 0;
  // Rounding up shows 4.2 as 5 and 0.1 as 1, so the label does not read 0 while the player still
  // waits.
  if (Text* label = v->labelCountdown.Get())
    label->SetText(closable ? std::string() : std::to_string(static_cast<int>(std::ceil(secondsLeft_))));
  if (Widget* b = v->buttonClose.Get()) b->SetActive(closable);
  if (Widget* b = v->buttonSkip.Get()) b->SetActive(showingKind_ == AdPlacementKind::Rewarded && !closable);
}

void AdNetwork::DropView() {
  if (Widget* w = view_.Get()) Destroy(w);
  // Cleared at once, so UpdateView no longer reaches the old widget.
  view_ = nullptr;
}

void AdNetwork::MakeBanner() {
  Widget* w = banner_.Get();
  if (!w) {
    w = MakeFromTemplate(kBannerTemplate);
    banner_ = w;
    if (!w) return;
  }
  // A reused banner may have been switched off by HideBanner, and its placement may differ, so
  // both activity and label are set each time.
  w->SetActive(true);
  if (auto* v = w->GetComponentInChildren<AdNetworkView>(true); v && v->labelTitle)
    v->labelTitle->SetText("TEST BANNER  " + bannerPlacement_);
}

void AdNetwork::DropBanner() {
  if (Widget* w = banner_.Get()) Destroy(w);
  banner_ = nullptr;
}
