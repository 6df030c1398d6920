#include "level/LevelCursor.h"

#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/input/GameEngineInput.h"
#include "level/AbilityButton.h"
#include "level/AbilityPanel.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "level/Global.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(LevelCursor) {
  t.Field("cursor", &LevelCursor::cursor);
  t.Field("mark", &LevelCursor::mark);
  t.Field("speed", &LevelCursor::speed);
  t.Field("reach", &LevelCursor::reach);
  t.Field("snapRate", &LevelCursor::snapRate);
  t.Field("deadZone", &LevelCursor::deadZone);
}

namespace {

/// The player whose controller steers the cursor.
constexpr int kPlayer = 0;

}  // namespace

void LevelCursor::Awake() {
  game_ = GetComponent<Game>();
  position_ = Vector2(static_cast<float>(Screen::width()) / 2, static_cast<float>(Screen::height()) / 2);
  Show(false, false);
}

void LevelCursor::Update() {
  Game* game = game_.Get();
  GameEngineInput* input = GameEngineInput::Instance();
  // 1. Only a level in play takes the cursor.
  if (!game || !input || !game->IsSetUp() || game->gameEnded || game->isPaused) {
    marked_.Reset();
    Show(false, false);
    return;
  }
  const bool couch = GameEngineInput::OnTV();
  // 2. A touch or a click hands the level back to the pointer (outside couch mode).
  if (!couch &&
      (Input::GetMouseButtonDown(0) || std::any_of(Input::touches().begin(), Input::touches().end(),
                                                   [](const Touch& t) { return t.phase == TouchPhase::Began; })))
    used_ = false;
  // 3. The stick, the D-pad or the arrows move the cursor.
  const float dt = Time::unscaledDeltaTime();
  const Vector2 tilt(input->GetAxis("CursorHorizontal", kPlayer), input->GetAxis("CursorVertical", kPlayer));
  const bool moving = glm::length(tilt) > deadZone;
  if (moving) {
    used_ = true;
    const Vector2 step = tilt * (speed * static_cast<float>(Screen::height()) * dt);
    position_ += step;
  }
  // 4. The nearest critter within reach is marked; a resting cursor settles on it and, once
  //    there, walks along with it.
  Critter* previous = marked_.Get();
  marked_.Reset(NearestInReach());
  if (Critter* c = marked_.Get()) {
    const Vector3 p3 = c->GetScreenPosition();
    const Vector2 p(p3.x, p3.y);
    if (!moving) {
      if (c == previous) position_ += p - markedAt_;
      const float k = std::min(1.0f, snapRate * dt);
      position_ += (p - position_) * k;
    }
    markedAt_ = p;
  }
  position_.x = std::clamp(position_.x, 0.0f, static_cast<float>(Screen::width()));
  position_.y = std::clamp(position_.y, 0.0f, static_cast<float>(Screen::height()));
  // 5. The panel: step through the abilities, nuke and double speed.
  if (input->GetButtonDown("AbilityNext", kPlayer)) StepAbility(1);
  if (input->GetButtonDown("AbilityPrevious", kPlayer)) StepAbility(-1);
  if (input->GetButtonDown("Nuke", kPlayer)) PressPanelButton(static_cast<int>(Ability::Nuke));
  if (input->GetButtonDown("Speed", kPlayer)) PressPanelButton(static_cast<int>(Ability::Speed));
  // 6. A gives the marked critter (or whatever lies under the cursor) the selected ability.
  if (input->GetButtonDown("GiveAbility", kPlayer)) {
    used_ = true;
    const Critter* c = marked_.Get();
    const Vector3 p = c ? c->GetScreenPosition() : Vector3(position_, 0);
    game->PressAt(Vector2(p.x, p.y));
  }
  // 7. The pictures.
  const bool visible = used_ || couch || input->IsControllerConnected();
  Show(visible, visible && marked_);
  if (visible) {
    Place(cursor.Get(), position_);
    if (Critter* c = marked_.Get()) {
      const Vector3 p = c->GetScreenPosition();
      Place(mark.Get(), Vector2(p.x, p.y));
    }
  }
}

void LevelCursor::StepAbility(int step) {
  used_ = true;
  Game* game = game_.Get();
  AbilityPanel* panel = game && game->global ? game->global->abilityPanel.Get() : nullptr;
  if (!panel) return;
  // The normal buttons shown with uses left, in panel order; from the selected one on.
  std::vector<AbilityButton*> buttons;
  for (const auto& b : panel->abilityButtons)
    if (b && !b->isToggle && !b->isOneShot && b->countLeft > 0 && b->widget()->activeInHierarchy())
      buttons.push_back(b.Get());
  if (buttons.empty()) return;
  const auto it = std::find(buttons.begin(), buttons.end(), panel->activeAbilityButton.Get());
  const int n = static_cast<int>(buttons.size());
  int index = it == buttons.end() ? (step > 0 ? 0 : n - 1) : static_cast<int>(it - buttons.begin()) + step;
  index = ((index % n) + n) % n;
  buttons[static_cast<std::size_t>(index)]->OnClicked();
}

void LevelCursor::PressPanelButton(int ability) {
  used_ = true;
  Game* game = game_.Get();
  AbilityPanel* panel = game && game->global ? game->global->abilityPanel.Get() : nullptr;
  if (!panel) return;
  if (AbilityButton* b = panel->ButtonFor(ability); b && b->widget()->activeInHierarchy()) b->OnClicked();
}

Critter* LevelCursor::NearestInReach() const {
  const Game* game = game_.Get();
  if (!game) return nullptr;
  float best =
      std::max(static_cast<float>(Screen::height()) * Game::kTouchRadiusScreenShare, game->maxTouchDistance) * reach;
  Critter* found = nullptr;
  for (const auto& ref : game->critters) {
    Critter* c = ref.Get();
    if (!c || !c->widget()->activeInHierarchy() || c->reachedGoal) continue;
    const Vector3 p = c->GetScreenPosition();
    if (p.z < 0) continue;  // behind the camera
    const float d = glm::length(Vector2(p.x, p.y) - position_);
    if (d < best) {
      best = d;
      found = c;
    }
  }
  return found;
}

void LevelCursor::Show(bool cursorShown, bool markShown) {
  shown_ = cursorShown;
  if (RectTransform* c = cursor.Get(); c && c->widget()->activeSelf() != cursorShown)
    c->widget()->SetActive(cursorShown);
  if (RectTransform* m = mark.Get(); m && m->widget()->activeSelf() != markShown) m->widget()->SetActive(markShown);
}

void LevelCursor::Place(RectTransform* rect, Vector2 screen) const {
  if (!rect) return;
  // The HUD canvas scales with the screen: its units are screen pixels over its scale.
  const Canvas* canvas = rect->widget()->GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->rootCanvas()->scaleFactor() : 1.0f;
  rect->anchoredPosition = screen / (scale > 0 ? scale : 1.0f);
}
