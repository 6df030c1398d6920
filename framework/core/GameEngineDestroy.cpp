#include "framework/core/GameEngineDestroy.h"

#include "framework/core/GameEngineGameProfile.h"
#include "platform/core/Widget.h"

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

void GameEngineDestroy::Awake() {
  if (!ifNonDebug) return;
  GameEngineGameProfileBase* profile = GameEngineGameProfileBase::Current();
  if (!(profile && profile->isDebugBuild)) Destroy(widget());
}

void GameEngineDestroyOnAwake::Awake() { Destroy(widget()); }

void GameEngineDestroyTimed::Awake() { Invoke("DestroyNow", timeOut); }

void GameEngineDestroyTimed::DestroyNow() {
  if (deactivateOnly) {
    widget()->SetActive(false);
    return;
  }
  if (detachChildren) transform()->DetachChildren();
  Destroy(widget());
}

void GameEngineDestroyTimed::Reset() {
  CancelInvoke("DestroyNow");
  Invoke("DestroyNow", timeOut);
}
