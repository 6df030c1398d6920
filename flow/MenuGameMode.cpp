/*
 * Runs the level map, from its progress bar and focus order to the start of a chosen level. Awake
 * measures the bar, OnMenuOpening computes the percentage and prepares the buttons, OnMenuOpened
 * scrolls to the goal, and Update grows the bar. Trimming the content and linking the focus look
 * at the buttons shown at that moment, so they follow the refresh. Buttons are matched by object
 * name or by their ButtonLevel component among the direct children of the scroll view's content. A
 * chosen level leaves through LoadLevel, which fills the loading menu and shows it.
 */
#include "flow/MenuGameMode.h"

#include "flow/ButtonLevel.h"
#include "flow/LevelMap.h"
#include "flow/MenuLevelLoading.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/input/BackKey.h"
#include "framework/input/GameEngineFocusable.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/ui/GameEngineScrollView.h"
#include "framework/ui/GameEngineUILineConnection.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "progress/PlayerProfile.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

REGISTER_COMPONENT(MenuGameMode) {
  t.Base<Menu>();
  t.Field("menuMain", &MenuGameMode::menuMain);
  t.Field("menuLevelLoading", &MenuGameMode::menuLevelLoading);
  t.Field("scrollView", &MenuGameMode::scrollView);
  t.Field("menuHeader", &MenuGameMode::menuHeader);
  t.Field("imageProgress", &MenuGameMode::imageProgress);
  t.Field("textProgress", &MenuGameMode::textProgress);
  t.Field("maxProgressWidth", &MenuGameMode::maxProgressWidth);
  t.Field("progress", &MenuGameMode::progress);
  t.Field("setProgress", &MenuGameMode::setProgress);
  t.Field("audioUnlock", &MenuGameMode::audioUnlock);
  t.Field("buttonBack", &MenuGameMode::buttonBack);
  t.Operation("OnBackClicked", &MenuGameMode::OnBackClicked);
  t.Operation("OnOptionsClicked", &MenuGameMode::OnOptionsClicked);
  t.Operation("OnLevelUnlocked", &MenuGameMode::OnLevelUnlocked);
  t.Operation("RefreshMap", &MenuGameMode::RefreshMap);
}

namespace {

void MapClick() {
  if (GameEngineAudio* audio = GameEngineAudio::Instance()) audio->Click();
}

/// The level a level button's object name stands for ("ButtonLevel7" -> "Level_7"); empty
/// for an object that is no level button.
std::string LevelOfButton(const Widget* w) {
  const std::string prefix = "ButtonLevel";
  if (!w || !w->name.starts_with(prefix)) return {};
  std::string level = "Level_" + w->name.substr(prefix.size());
  // Called just for its check: the number is dropped, and a name it rejects with invalid_argument
  // makes the object count as no level button.
  try {
    PlayerProfile::LevelNumber(level);
  } catch (const std::invalid_argument&) {
    return {};
  }
  return level;
}

/// The logo of the header over the menus: the text on the header's child "Logo".
Text* HeaderLogo(Widget* header) {
  // Only direct children are searched. A "Logo" without a Text gives null too, so callers must
  // check the result.
  if (!header) return nullptr;
  for (Transform* child : header->transform().children())
    if (child->widget()->name == "Logo") return child->widget()->GetComponent<Text>();
  return nullptr;
}

}  // namespace

void MenuGameMode::Awake() {
  Menu::Awake();
  if (!audioUnlock) audioUnlock = GetComponent<AudioSource>();
  // Awake reads `returnedFromGame` but leaves it set, because OnMenuOpening still needs it to
  // start the fade.
  PlayerProfile* profile = PlayerProfile::Instance();
  // After a level the header's logo starts transparent and fades in when the map opens.
  if (profile && profile->returnedFromGame)
    if (Text* logo = HeaderLogo(menuHeader.Get())) logo->color.a = 0;
  // Measured now, while the bar has its full width: OnMenuOpening shrinks it to zero, and each
  // width set later is a share of this one.
  if (Image* bar = imageProgress.Get())
    if (RectTransform* rt = RectTransform::Of(bar->widget())) maxProgressWidth = rt->rect().width;
}

void MenuGameMode::OnMenuOpening() {
  Menu::OnMenuOpening();
  // Back to zero at each opening, so the bar grows anew on every visit.
  setProgress = 0;
  if (PlayerProfile* profile = PlayerProfile::Instance()) {
    profile->returnToMenuAfterGame.reset();
    if (profile->returnedFromGame) {
      // Cleared on first use; left set, it would replay the logo fade at the next opening.
      profile->returnedFromGame = false;
      FadeInHeaderLogo();
    }
  }
  // The bar grows from nothing; the text shows the old figure until the new one is known.
  if (Image* bar = imageProgress.Get())
    if (RectTransform* rt = RectTransform::Of(bar->widget()))
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 0);
  ShowProgressBar();
  progress = static_cast<float>(ComputeProgress());
  // Buttons refresh as the map opens: a level may have been unlocked since they were made.
  RefreshMap();
  FitContentToButtons();
  LinkFocus();
}

void MenuGameMode::Update() {
  Menu::Update();
  // Take comes last in the chain, so the key press is claimed only when this menu is on top, open
  // and interactable. Otherwise it is left for others.
  if (BackKey::Down() && menuManager && menuManager->IsTopLevelAndOpen(this) && IsInteractable() && BackKey::Take())
    OnBackClicked();
  // Unscaled time keeps the bar moving while the game is paused. At 50 percent a second, a result
  // of 80 is reached in 1.6 seconds. The minimum makes the last step land exactly on `progress`,
  // which ends the growth.
  if (progress != setProgress)
    setProgress = std::min(progress, setProgress + kProgressSpeed * Time::unscaledDeltaTime());
  ShowProgressBar();
}

// The width is a share of the measured one: with `maxProgressWidth` 400 and `setProgress` 25 the
// bar is 100 wide.
void MenuGameMode::ShowProgressBar() {
  if (Image* bar = imageProgress.Get())
    if (RectTransform* rt = RectTransform::Of(bar->widget()))
      rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, maxProgressWidth / 100.0f * setProgress);
  if (Text* text = textProgress.Get()) {
    // The text takes the target value, cut to a whole number, so the final figure stands there
    // while the bar is still growing.
    std::string shown = std::to_string(static_cast<int>(progress)) + "%";
    // This runs every frame, so the label is written only when its text differs.
    if (text->text != shown) text->SetText(std::move(shown));
  }
}

void MenuGameMode::OnMenuOpened() {
  // The base hook focuses `initialSelectedWidget`, which LinkFocus chose while the menu was
  // opening. The scrolling below comes after it and so has the last word on the position.
  Menu::OnMenuOpened();
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return;
  // 1. Scroll to where the player goes on: after a level the one after the next, otherwise
  //    the furthest open level.
  const SceneManager& scenes = SceneManager::Get();
  // After "Level_4" the goal is ButtonLevel6, or 5 or 4 if those are not shown. A negative build
  // index means the level is not in the build.
  const LevelMap::ScrollGoal goal = LevelMap::ScrollTarget(
      profile->lastPlayedLevel, LevelMap::FurthestOpenLevel(*profile, profile->GetLevelCount()),
      [this](std::string_view name) { return ShownChild(name) != nullptr; },
      [&scenes](std::string_view level) { return scenes.BuildIndexOf(std::string(level)) >= 0; });
  if (!goal.centre)
    ScrollTo(goal.button);
  else if (Widget* button = ShownChild(goal.button)) {
    Log::Info("MenuGameMode: centre {}", goal.button);
    // ShownChild finds nothing without a scroll view, so a button found here means `scrollView` is
    // set.
    scrollView->SnapToNode(RectTransform::Of(button));
  }
  // 2. The connector lines.
  RefreshLines();
  // 3. The level in focus as the map opens is where the player goes on: the map's own scroll
  //    above stands, the scroll view follows the focus from the player's first move on.
  if (Widget* focused = initialSelectedWidget.Get(); focused && scrollView) scrollView->lastFocusedWidget = focused;
}

Widget* MenuGameMode::Content() const {
  GameEngineScrollView* view = scrollView.Get();
  if (!view) return nullptr;
  // The view's two content fields are tried first, then the ScrollRect on the same object. A null
  // result means there is no map, and callers have to allow for it.
  RectTransform* content = view->contentRectTransform ? view->contentRectTransform.Get() : view->content.Get();
  if (!content) {
    if (ScrollRect* sr = view->GetComponent<ScrollRect>()) content = sr->content.Get();
  }
  return content ? content->widget() : nullptr;
}

// Looks at the child's own active switch, not at its parents', so a button counts as shown even
// while the menu around it is inactive.
Widget* MenuGameMode::ShownChild(std::string_view name) const {
  Widget* content = Content();
  if (!content || !scrollView) return nullptr;
  for (Transform* child : content->transform().children())
    if (Widget* w = child->widget(); w->name == name && w->activeSelf()) return w;
  return nullptr;
}

bool MenuGameMode::ScrollTo(std::string_view name) {
  Widget* w = ShownChild(name);
  if (!w) return false;
  Log::Info("MenuGameMode: ensure visible {}", name);
  scrollView->EnsureVisible(w);
  return true;
}

// Finds hidden buttons as well, unlike ShownChild, so a caller that wants to press the button must
// check that it is active.
ButtonLevel* MenuGameMode::FindButton(int level) const {
  Widget* content = Content();
  if (!content) return nullptr;
  const std::string name = LevelMap::ButtonName(level);
  for (Transform* child : content->transform().children())
    if (child->widget()->name == name) return child->widget()->GetComponent<ButtonLevel>();
  return nullptr;
}

void MenuGameMode::LinkFocus() {
  Widget* content = Content();
  if (!content) return;
  // Kept in child order, which becomes the left and right order of the focus; the scene must
  // therefore list the buttons along the path.
  std::vector<ButtonLevel*> buttons;
  for (Transform* child : content->transform().children())
    if (child->widget()->activeSelf())
      if (auto* b = child->widget()->GetComponent<ButtonLevel>()) buttons.push_back(b);
  PlayerProfile* profile = PlayerProfile::Instance();
  // Without a profile, level 1 counts as the furthest open one.
  const int furthest = profile ? LevelMap::FurthestOpenLevel(*profile, profile->GetLevelCount()) : 1;
  Selectable* back = buttonBack.Get();
  Selectable* first = nullptr;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Widget* w = buttons[i]->widget();
    auto* focusable = w->GetComponent<GameEngineFocusable>();
    Selectable* own = w->GetComponent<Selectable>();
    // The first shown button stands in until the furthest open level turns up, so a map lacking
    // that level's button still has somewhere to put the focus.
    if (!first || buttons[i]->levelIndex == furthest) first = own;
    if (!focusable) continue;
    // At the ends of the path, left from the first button goes to the back button and right from
    // the last one goes nowhere.
    Selectable* previous = i > 0 ? buttons[i - 1]->widget()->GetComponent<Selectable>() : back;
    Selectable* next = i + 1 < buttons.size() ? buttons[i + 1]->widget()->GetComponent<Selectable>() : nullptr;
    focusable->SetNavigationLeft(previous);
    focusable->SetNavigationRight(next);
    focusable->SetNavigationUp(back);
    focusable->SetNavigationDown(nullptr);
  }
  if (back)
    if (auto* focusable = back->GetComponent<GameEngineFocusable>()) {
      // Down and right both lead to the map, so either direction gets the player off the back
      // button.
      focusable->SetNavigationDown(first);
      focusable->SetNavigationRight(first);
    }
  // Null when no button is shown; the focus then falls to `initialSelectables`.
  initialSelectedWidget = first ? first->widget() : nullptr;
}

void MenuGameMode::RefreshMap() {
  if (Widget* content = Content())
    for (ButtonLevel* button : content->GetComponentsInChildren<ButtonLevel>(false)) button->UpdateAppearance();
  RefreshLines();
}

void MenuGameMode::RefreshLines() {
  PlayerProfile* profile = PlayerProfile::Instance();
  // Without a profile the lines keep the look they have.
  if (!profile) return;
  for (GameEngineUILineConnection* line : widget()->GetComponentsInChildren<GameEngineUILineConnection>(true)) {
    const std::string from = LevelOfButton(line->from ? line->from->widget() : nullptr);
    const std::string to = LevelOfButton(line->to ? line->to->widget() : nullptr);
    if (from.empty() || to.empty()) continue;  // a line that joins no two level buttons
    // Both ends must be open: a line from an open level to a locked one is drawn at 0.3. The color
    // is written straight into the field, so Redraw has to follow.
    line->color.a = profile->IsLevelUnlocked(from) && profile->IsLevelUnlocked(to) ? 1.0f : 0.3f;
    line->Redraw();
  }
}

void MenuGameMode::FitContentToButtons() {
  GameEngineScrollView* view = scrollView.Get();
  Widget* content = Content();
  ScrollRect* sr = view ? view->GetComponent<ScrollRect>() : nullptr;
  RectTransform* rt = content ? RectTransform::Of(content) : nullptr;
  if (!sr || !rt) return;
  // Along the scroll axis, from the content's left (or top) edge: where the first shown
  // button begins and the last one ends. The map keeps that first margin after the last.
  const int axis = sr->vertical ? 1 : 0;
  // The largest float stands for "no button seen yet" and is tested after the loop, so a map
  // without shown buttons keeps its size.
  float first = std::numeric_limits<float>::max(), last = 0;
  for (Transform* child : content->transform().children()) {
    Widget* w = child->widget();
    if (!w->activeSelf() || !w->GetComponent<ButtonLevel>()) continue;
    const RectTransform* b = RectTransform::Of(w);
    if (!b) continue;
    // Positions below the top edge have a negative y, so the sign is turned: -300 becomes 300 from
    // the top. Taking half the size to either side assumes a button whose pivot is in its middle.
    const float centre = axis == 0 ? b->anchoredPosition.x : -b->anchoredPosition.y;
    const float half = b->size()[axis] * 0.5f;
    first = std::min(first, centre - half);
    last = std::max(last, centre + half);
  }
  if (first == std::numeric_limits<float>::max()) return;
  // Buttons reaching from 40 to 1960 give a length of 2000, with 40 left free at both ends. A
  // first button that starts before the edge adds no margin.
  const float length = last + std::max(first, 0.0f);
  const float current = rt->size()[axis];
  // This only ever shortens: a content that is already as short as the result, or shorter, is left
  // alone.
  if (length < current)
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, length);
}

void MenuGameMode::FadeInHeaderLogo() {
  Text* logo = HeaderLogo(menuHeader.Get());
  if (!logo) return;
  // Awake made the logo transparent after a level, so one of these two branches has to bring it
  // back.
  if (Animator* animator = logo->GetComponent<Animator>())
    animator->Play("LogoFade");
  else
    logo->color.a = 1;  // no fade to play: show it at once
}

int MenuGameMode::ComputeProgress() {
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return 0;
  int gold = 0, silver = 0, bronze = 0, completed = 0;
  // The call fills four counts, but the percentage needs only the three kinds of star.
  profile->GetAllLevelStars(gold, silver, bronze, completed);
  return LevelMap::ProgressPercent(gold, silver, bronze, SceneManager::Get().sceneCountInBuildSettings());
}

void MenuGameMode::LoadLevel(const std::string& level, const std::string& levelReadableName, int levelIndex) {
  // Reset before the level starts, so a bonus from an earlier level does not carry over.
  if (PlayerProfile* profile = PlayerProfile::Instance()) profile->timeBonus = 0;
  MenuLevelLoading* loading = menuLevelLoading.Get();
  if (!loading) {
    Log::Warning("MenuGameMode: \"{}\" has no loading menu to start {}", widget()->Path(), level);
    return;
  }
  // All three values are set before ShowMenu, so they are in place when the loading menu's opening
  // hooks run.
  loading->levelName = level;
  loading->levelReadableName = levelReadableName;
  loading->levelIndex = levelIndex;
  if (menuManager) menuManager->ShowMenu(loading, true, -1);
}

void MenuGameMode::OnLevelUnlocked() {
  if (AudioSource* audio = audioUnlock.Get()) audio->Play();
  // Repaints the connector lines as well as the buttons, since a newly opened level can make a
  // faint line opaque.
  RefreshMap();
}

// Update calls this for the back key too, so key and button give the same sound and the same way
// out.
void MenuGameMode::OnBackClicked() {
  MapClick();
  if (menuManager) menuManager->ShowMenu(menuMain.Get(), true, -1);
}

void MenuGameMode::OnOptionsClicked() { MapClick(); }

void MenuGameMode::UpdateAutoplay() {
  // A player on autoplay takes the furthest open level, once the map has opened.
  if (menuState != MenuState::Opened) return;
  PlayerProfile* profile = PlayerProfile::Instance();
  if (!profile) return;
  const int level = LevelMap::FurthestOpenLevel(*profile, profile->GetLevelCount());
  if (ButtonLevel* button = FindButton(level); button && button->widget()->activeSelf()) {
    // Goes through the button's own handler, so autoplay takes the same route as a player's click.
    button->OnClicked();
    return;
  }
  // A map with fewer buttons than the build has levels: start the level as its button would.
  const std::string name = "Level_" + std::to_string(level);
  LoadLevel(name, PlayerProfile::ReadableLevelName(name), level);
}
