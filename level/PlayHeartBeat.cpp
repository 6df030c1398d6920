#include "level/PlayHeartBeat.h"

#include "level/Global.h"
#include "platform/core/Engine.h"

REGISTER_COMPONENT(PlayHeartBeat) { t.Operation("PlayHeartBeatSound", &PlayHeartBeat::PlayHeartBeatSound); }

void PlayHeartBeat::Awake() {
  if (Widget* g = Widget::Find("Global")) global = g->GetComponent<Global>();
}

void PlayHeartBeat::PlayHeartBeatSound() {
  if (global) global->PlayAtMainCamera(global->audioClipHeartBeat);
}
