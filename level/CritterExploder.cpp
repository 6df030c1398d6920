#include "level/CritterExploder.h"

#include "level/Critter.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/render/TextMesh.h"

#include <cmath>

REGISTER_COMPONENT(CritterExploder) {
  t.Field("critter", &CritterExploder::critter);
  t.Field("textMesh", &CritterExploder::textMesh);
  t.Field("timeLeft", &CritterExploder::timeLeft);
  t.Field("firstChange", &CritterExploder::firstChange);
  t.Operation("TurnText", &CritterExploder::TurnText);
  t.Operation("ExplodeImmediately", &CritterExploder::ExplodeImmediately);
}

void CritterExploder::Awake() {
  // The countdown wakes when it first starts; without its critter or its number it never runs.
  if (!RequireReferences(*this, "critter", critter, "textMesh", textMesh)) widget()->SetActive(false);
}

void CritterExploder::TurnText() {
  // The critter turns its countdown also before it has ever run (and checked itself).
  if (textMesh) textMesh->transform()->Rotate({0, 180, 0}, false);
}

void CritterExploder::Update() {
  // 1. Done already.
  if (exploded) return;
  // 2. Count down.
  timeLeft -= Time::deltaTime();
  // 3. The last moment: stop and say oh-oh.
  if (timeLeft < kOhOhTime && !playedOhOh) {
    critter->Idle();
    critter->SayOhOh();
    playedOhOh = true;
  }
  // 4. Only a change of the shown second (or the first frame, or the end) goes on.
  int s = static_cast<int>(std::trunc(timeLeft)) + 1;
  if (timeLeftSeconds == s && timeLeft > 0 && !firstChange) return;
  // 5. Tick.
  timeLeftSeconds = s;
  critter->PlayCountdown();
  // 6. Burst, or show the number.
  if (timeLeft <= 0) {
    critter->DoExplode();
    exploded = true;
    widget()->SetActive(false);
  } else {
    textMesh->SetText(std::to_string(timeLeftSeconds));
  }
  // 7. Only the first counting frame ticks whatever the number.
  firstChange = false;
}
