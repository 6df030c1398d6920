/*
 * Shows the other games as copies of one template tile and fits the grid to the shape of the
 * scroll area. BuildEntries does its work once, from Start or the first OnMenuOpening, whichever
 * comes first. Each opening subscribes to screen changes, lays out the grid and schedules
 * FixupScroll to do it again shortly after. The banner is forced off once the menu has opened;
 * closing lifts that and ends the subscription.
 */
#include "framework/monetization/GameEngineMoreGamesMenu.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/BackKey.h"
#include "framework/input/FocusInput.h"
#include "framework/monetization/GameEngineAds.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineMoreGames.h"
#include "framework/monetization/GameEngineMoreGamesEntry.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/ui/GameEngineSnapScrollView.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <cctype>

REGISTER_COMPONENT(GameEngineMoreGamesMenu) {
  t.Base<GameEngineMenu>();
  t.Field("scrollRect", &GameEngineMoreGamesMenu::scrollRect);
  t.Field("entriesList", &GameEngineMoreGamesMenu::entriesList);
  t.Field("templateGameEngineMoreGames", &GameEngineMoreGamesMenu::templateGameEngineMoreGames);
  t.Field("sourceEntry", &GameEngineMoreGamesMenu::sourceEntry);
  t.Field("gridLayoutGroup", &GameEngineMoreGamesMenu::gridLayoutGroup);
  t.Operation("OnCloseClicked", &GameEngineMoreGamesMenu::OnCloseClicked);
  t.Operation("OnTrailersClicked", &GameEngineMoreGamesMenu::OnTrailersClicked);
  t.Operation("OnFacebookClicked", &GameEngineMoreGamesMenu::OnFacebookClicked);
  t.Operation("FixupScroll", &GameEngineMoreGamesMenu::FixupScroll);
}

namespace {

std::string TileCaption(std::string s) {
  // The cast to unsigned char is needed because std::toupper has undefined behaviour for negative
  // values other than EOF, which UTF-8 bytes can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Does nothing while the ads are not awake, so the menu also works without them.
void MoreGamesForceHideBanner(bool force) {
  if (GameEngineAds::IsAwake()) GameEngineAds::Instance()->ForceHideBanner(force);
}

// Switches the whole widget, not just the component; a null part is passed over, so a tile may
// lack it.
void ShowPart(Component* c, bool on) {
  if (c) c->widget()->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the menu and its tiles

void GameEngineMoreGamesMenu::Awake() {
  // May be missing; PlaySound then uses the shared click sound.
  audioSource_ = GetComponent<AudioSource>();
  GameEngineMenu::Awake();
}

void GameEngineMoreGamesMenu::Start() { BuildEntries(); }

// The menu's own template comes first; the singleton is used when no template is set, it has no
// root, or the root carries no list.
const GameEngineMoreGames* GameEngineMoreGamesMenu::Definitions() const {
  if (!templateGameEngineMoreGames.empty())
    if (const Widget* root = templateGameEngineMoreGames.Root())
      if (const auto* list = root->GetComponent<GameEngineMoreGames>()) return list;
  return GameEngineMoreGames::Instance();
}

void GameEngineMoreGamesMenu::BuildEntries() {
  if (built_) return;
  // Set before the checks below, so an attempt that ends at the warning is not repeated at the
  // next opening.
  built_ = true;
  // 1. The tile to copy: the first child of the scroll area's content.
  if (!sourceEntry && scrollRect && scrollRect->content && scrollRect->content->transform()->childCount() > 0)
    sourceEntry = scrollRect->content->transform()->GetChild(0)->widget()->GetComponent<GameEngineMoreGamesEntry>();
  const GameEngineMoreGames* list = Definitions();
  if (!sourceEntry || !entriesList || !list) {
    Log::Warning("GameEngineMoreGamesMenu: no tile, list or games to show");
    return;
  }
  // 2. One tile per game, in order.
  for (const GameEngineMoreGamesDefinition& game : list->definitions) {
    Widget* made = Instantiate(sourceEntry->widget(), entriesList->transform());
    auto* entry = made->GetComponent<GameEngineMoreGamesEntry>();
    if (!entry) continue;
    made->name = "Entry " + game.gameName;
    // Keeps the original spelling, which the click event reports; only the caption is upper-cased.
    entry->gameName = game.gameName;
    entry->link = game.storeLink.Get();
    // Without a preview picture the copy keeps the one it got from the template tile.
    if (entry->imagePreview && game.previewSprite) entry->imagePreview->SetSprite(game.previewSprite);
    if (entry->labelDescription) entry->labelDescription->SetText(TileCaption(game.gameName));
    const std::string& trailer = game.trailerLink.Get();
    ShowPart(entry->imagePlayVideo.Get(), !trailer.empty());
    entry->trailerLink = trailer;
    // A game without a store address for this platform still gets a tile and a place in
    // `entries_`, but the tile is switched off.
    made->SetActive(!entry->link.empty());
    entries_.emplace_back(entry);
  }
  // 3. The template tile goes.
  sourceEntry->widget()->SetActive(false);
  // Must follow the loop, since each tile is copied from this one. `sourceEntry` is cleared next
  // so that it does not keep pointing at a destroyed widget.
  Destroy(sourceEntry->widget());
  sourceEntry = nullptr;
}

// ---------------------------------------------------------------------------------------
// Layout

void GameEngineMoreGamesMenu::OnScreenPropertiesChanged() {
  if (!scrollRect || !gridLayoutGroup) return;
  auto* area = scrollRect->widget()->GetComponent<RectTransform>();
  if (!area) return;
  const float w = area->rect().width, h = area->rect().height;
  auto* snap = scrollRect->widget()->GetComponent<GameEngineSnapScrollView>();
  GridLayoutGroup& grid = *gridLayoutGroup;
  // A square area counts as not wide and gets the list.
  if (w > h) {
    // A strip of two rows, filled column by column.
    scrollRect->horizontal = true;
    scrollRect->vertical = false;
    grid.constraint = GridConstraint::FixedRowCount;
    // Three columns and two rows fill the area exactly: 1200 by 600 gives cells of 400 by 300, six
    // tiles in view.
    grid.cellSize = {w / 3, h / 2};
    grid.startAxis = GridAxis::Vertical;
  } else {
    // A list of two columns, filled row by row.
    scrollRect->horizontal = false;
    scrollRect->vertical = true;
    grid.constraint = GridConstraint::FixedColumnCount;
    // Here two columns and three rows fill it: 600 by 1200 gives cells of 300 by 400.
    grid.cellSize = {w / 2, h / 3};
    grid.startAxis = GridAxis::Horizontal;
  }
  // Means two rows in the strip and two columns in the list, depending on the constraint chosen
  // above.
  grid.constraintCount = 2;
  // The cells are exact fractions of the area, so any gap would push the last row or column partly
  // out of view.
  grid.spacing = {0, 0};
  if (snap) {
    // Uses the same test as the branches above, so snapping and scrolling agree on the direction.
    // The rebuild comes last, when the new cell size is already set.
    snap->horizontal = w > h;
    snap->RebuildContent();
  }
}

// The order matters: cell sizes first, then the forced layout, then the scroll positions, which
// are relative to the content's size and so need the final one.
void GameEngineMoreGamesMenu::FixupScroll() {
  OnScreenPropertiesChanged();
  if (entriesList) LayoutRebuilder::ForceRebuildLayoutImmediate(entriesList.Get());
  if (scrollRect) {
    scrollRect->SetVerticalNormalizedPosition(1);
    scrollRect->SetHorizontalNormalizedPosition(0);
  }
}

// Moves the view only when the scroll area has a snap view; without one the call does no more than
// log.
void GameEngineMoreGamesMenu::EnsureVisible(GameEngineMoreGamesEntry* entry) {
  if (!entry) return;
  Log::Info("EnsureVisible {}", entry->gameName);
  if (!scrollRect) return;
  if (auto* snap = scrollRect->widget()->GetComponent<GameEngineSnapScrollView>())
    snap->EnsureVisible(entry->widget(), false, false);
}

// ---------------------------------------------------------------------------------------
// The menu cycle

void GameEngineMoreGamesMenu::OnMenuOpening() {
  GameEngineMenu::OnMenuOpening();
  BuildEntries();
  // Dropping an earlier subscription first keeps a second opening without a close in between from
  // running the layout twice per change.
  GameEngine::screenPropertiesChanged.UnsubscribeOwner(this);
  GameEngine::screenPropertiesChanged.Subscribe([this] { OnScreenPropertiesChanged(); }, this);
  // Called directly as well, because the event reports later changes and the grid needs its sizes
  // now.
  OnScreenPropertiesChanged();
  if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1);
  if (GameEngineAnalytics* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::MoregamesShow());
  // The second pass, 0.1 seconds later, also forces the layout and resets the horizontal position,
  // which this method does not.
  Invoke("FixupScroll", 0.1f);
}

void GameEngineMoreGamesMenu::OnMenuOpened() {
  MoreGamesForceHideBanner(true);
  GameEngineMenu::OnMenuOpened();
  // A controller or keyboard player starts on Back.
  if (menuState == MenuState::Opened && !IsClosing)
    FocusInput::FocusOpenedMenu(widget(), initialSelectedWidget.Get(), initialSelectables);
}

void GameEngineMoreGamesMenu::Update() {
  GameEngineMenu::Update();
  // BackKey::Take stands last so that the key is taken only when this menu is on top, open and
  // interactable; otherwise the press is left for others.
  if (BackKey::Down() && menuManager && menuManager->IsTopLevelAndOpen(this) && IsInteractable() && BackKey::Take())
    OnCloseClicked();
}

void GameEngineMoreGamesMenu::OnMenuClosed() {
  GameEngineMenu::OnMenuClosed();
  GameEngine::screenPropertiesChanged.UnsubscribeOwner(this);
  // However the menu closed, the banner comes back (when the ads want one here).
  MoreGamesForceHideBanner(false);
}

// ---------------------------------------------------------------------------------------
// Buttons

void GameEngineMoreGamesMenu::PlaySound() {
  // The menu's own source wins over the shared click; with neither there is no sound.
  if (AudioSource* source = audioSource_.Get()) {
    source->Play();
  } else if (GameEngineAudio* audio = GameEngineAudio::Instance()) {
    audio->Click();
  }
}

// Reached from the close button and, through Update, from the back key, so both close the menu in
// the same way.
void GameEngineMoreGamesMenu::OnCloseClicked() {
  PlaySound();
  PopMenu();
}

// Reports no event, unlike the store button of a tile. The sound plays before the address is
// checked, so it is heard even when Open refuses `url`.
void GameEngineMoreGamesMenu::OnGetItClicked(const std::string& url) {
  PlaySound();
  GameEngineExternalLink::Open(url, "GameEngineMoreGamesMenu");
}

void GameEngineMoreGamesMenu::OnTrailersClicked() {
  PlaySound();
  GameEngineExternalLink::Open(kTrailersUrl, "GameEngineMoreGamesMenu");
}

void GameEngineMoreGamesMenu::OnFacebookClicked() {
  PlaySound();
  GameEngineExternalLink::Open(kFacebookUrl, "GameEngineMoreGamesMenu");
}
