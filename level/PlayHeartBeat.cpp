#include "level/PlayHeartBeat.h"

#include "level/Global.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(PlayHeartBeat) { t.Operation("PlayHeartBeatSound", &PlayHeartBeat::PlayHeartBeatSound); }

void PlayHeartBeat::Awake() {
  if (Widget* g = Widget::Find("Global")) global = g->GetComponent<Global>();
  RequireReference(*this, "global (the directory on the object \"Global\")", global);
}

void PlayHeartBeat::PlayHeartBeatSound() {
  // An animation event target: it sits on a HUD object that must stay visible, so a missing
  // directory (reported when it woke) only keeps it silent.
  if (global) global->PlayAtMainCamera(global->audioClipHeartBeat);
}
