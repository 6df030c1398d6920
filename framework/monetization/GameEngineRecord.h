#pragma once
// Screen recording for sharing. No recorder exists on the platforms this game is built for;
// the simulation switches serve an editor, which this build never runs inside, so recording
// is never supported and every query answers false.

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"

#include <string>

class GameEngineRecord : public GameEngineSingleton<GameEngineRecord> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  // Fields in declared order.
  bool simulateEditor = false;
  bool simulateIsRecording = false;
  bool simulateIsPause = false;
  static inline GameEngineEvent<> onRecordStarted;
  static inline GameEngineEvent<> onRecordStopped;
  bool initialized = false;
  bool readyForRecording = false;

  bool IsRecordingSupported() const { return false; }
  void StartRecording() {}
  void StopRecording() {}
  void PauseRecording() {}
  void ResumeRecording() {}
  bool IsRecording() const { return false; }
  bool IsPaused() const { return false; }
  bool PlayLastRecording() { return false; }
  bool ShowSharingDialog() { return false; }
  void SetMetaData(const std::string&, const std::string&) {}
  /// The recorder's readiness report: the first report is stored; a later negative one
  /// is only logged.
  void OnReadyForRecording(bool readyForRecording_);
};
