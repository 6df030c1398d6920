/*
 * Registers the recording simulation switches and keeps the recorder's readiness flag.
 */
#include "framework/monetization/GameEngineRecord.h"

#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineRecord) {
  t.Field("simulateEditor", &GameEngineRecord::simulateEditor);
  t.Field("simulateIsRecording", &GameEngineRecord::simulateIsRecording);
  t.Field("simulateIsPause", &GameEngineRecord::simulateIsPause);
}

void GameEngineRecord::OnReadyForRecording(bool readyForRecording_) {
  // Tests the stored flag, not the argument: while it is false each report is stored, so false
  // then true leaves it true.
  if (!readyForRecording) {
    Log::Info("GameEngineRecord: Recording supported on this device");
    readyForRecording = readyForRecording_;
  } else if (!readyForRecording_) {
    Log::Info("GameEngineRecord: Recording NOT supported on this device");
  }
}
