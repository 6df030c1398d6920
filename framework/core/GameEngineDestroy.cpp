/*
 * Registers and runs the components that remove or switch off scene content as it wakes. The
 * debug-build and quality variants test their condition in Awake and leave the object alone when
 * it does not apply. The timed variant instead schedules DestroyNow, which Reset can postpone. The
 * two quality variants share one range test and differ in whether they act on the whole object or
 * on listed components.
 */
#include "framework/core/GameEngineDestroy.h"

#include "framework/core/GameEngineGameProfile.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/render/Light.h"

REGISTER_COMPONENT(GameEngineDestroy) {
  t.Field("ifEditor", &GameEngineDestroy::ifEditor);
  t.Field("ifRuntime", &GameEngineDestroy::ifRuntime);
  t.Field("ifDebug", &GameEngineDestroy::ifDebug);
  t.Field("ifNonDebug", &GameEngineDestroy::ifNonDebug);
}

REGISTER_COMPONENT(GameEngineDestroyOnAwake) {}

REGISTER_COMPONENT(GameEngineDestroyTimed) {
  t.Field("timeOut", &GameEngineDestroyTimed::timeOut);
  t.Field("detachChildren", &GameEngineDestroyTimed::detachChildren);
  t.Field("deactivateOnly", &GameEngineDestroyTimed::deactivateOnly);
  t.Operation("DestroyNow", &GameEngineDestroyTimed::DestroyNow);
  t.Operation("Reset", &GameEngineDestroyTimed::Reset);
}

REGISTER_COMPONENT(GameEngineDestroyObjectOnQuality) {
  t.Field("minimumQualityLevel", &GameEngineDestroyObjectOnQuality::minimumQualityLevel);
  t.Field("maximumQualityLevel", &GameEngineDestroyObjectOnQuality::maximumQualityLevel);
  t.Field("justDisable", &GameEngineDestroyObjectOnQuality::justDisable);
}

REGISTER_COMPONENT(GameEngineDestroyComponentsOnQuality) {
  t.Field("minimumQualityLevel", &GameEngineDestroyComponentsOnQuality::minimumQualityLevel);
  t.Field("maximumQualityLevel", &GameEngineDestroyComponentsOnQuality::maximumQualityLevel);
  t.Field("justDisable", &GameEngineDestroyComponentsOnQuality::justDisable);
  t.Field("components", &GameEngineDestroyComponentsOnQuality::components);
}

namespace {
/// Whether the level in force lies outside minimum..maximum. The quality service is made first,
/// so a stored choice is in force whichever object wakes first.
bool OutsideQuality(QualityLevel minimum, QualityLevel maximum) {
  GameEngineQuality::Initialize();
  const int level = GameEngineQuality::GetQualityLevel();
  // Both bounds are inclusive: with minimum 1 and maximum 2, levels 0 and 3 are outside while 1
  // and 2 are inside. A minimum above the maximum puts every level outside.
  return level < static_cast<int>(minimum) || level > static_cast<int>(maximum);
}
}  // namespace

void GameEngineDestroy::Awake() {
  if (!ifNonDebug) return;
  GameEngineGameProfileBase* profile = GameEngineGameProfileBase::Current();
  // A missing profile counts as a non-debug build, so the object is destroyed then too.
  if (!(profile && profile->isDebugBuild)) Destroy(widget());
}

void GameEngineDestroyOnAwake::Awake() { Destroy(widget()); }

// The method is named by a string, which must stay the same here and in both calls in Reset.
void GameEngineDestroyTimed::Awake() { Invoke("DestroyNow", timeOut); }

void GameEngineDestroyTimed::DestroyNow() {
  // Deactivation takes precedence: detachChildren is ignored in this mode and the children stay
  // attached.
  if (deactivateOnly) {
    widget()->SetActive(false);
    return;
  }
  // Detaching has to come before Destroy, otherwise the children would go with their parent.
  if (detachChildren) transform()->DetachChildren();
  Destroy(widget());
}

void GameEngineDestroyTimed::Reset() {
  // Without the cancel, the earlier wait would still run out at its original time. With timeOut 5
  // and a Reset after 3 seconds, DestroyNow runs at 8 seconds, not 5.
  CancelInvoke("DestroyNow");
  Invoke("DestroyNow", timeOut);
}

void GameEngineDestroyObjectOnQuality::Awake() {
  if (!OutsideQuality(minimumQualityLevel, maximumQualityLevel)) return;
  if (justDisable)
    widget()->SetActive(false);
  else
    Destroy(widget());
}

void GameEngineDestroyComponentsOnQuality::Awake() {
  if (!OutsideQuality(minimumQualityLevel, maximumQualityLevel)) return;
  for (const Ref<Component>& ref : components) {
    Component* c = ref.Get();
    // An empty or dead reference is skipped, and the remaining entries are still handled.
    if (!c) continue;
    if (!justDisable) {
      // Destroys just the listed component, not the object that carries it.
      Destroy(c);
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      light->SetEnabled(false);
    } else {
      // The component is left as it was, and the loop goes on to the next one.
      Log::Error("Cannot disable component {} ({})", c->widget()->name, c->TypeName());
    }
  }
}
