/*
 * Registers the preview's fields under their names and, once an instance wakes, removes the object
 * it sits on.
 */
#include "framework/services/GameEngineDeviceSimulation.h"

#include "framework/services/GameEngineSafeArea.h"
#include "platform/core/Widget.h"
#include "platform/ui/Image.h"

REGISTER_COMPONENT(GameEngineDeviceSimulation) {
  t.Field("images", &GameEngineDeviceSimulation::images);
  t.Field("imageDeviceIPhoneX", &GameEngineDeviceSimulation::imageDeviceIPhoneX);
  t.Field("safeAreaIPhoneX", &GameEngineDeviceSimulation::safeAreaIPhoneX);
  t.Field("safeAreaTopLeft", &GameEngineDeviceSimulation::safeAreaTopLeft);
  t.Field("safeAreaBottomRight", &GameEngineDeviceSimulation::safeAreaBottomRight);
  t.Field("deviceSimulation", &GameEngineDeviceSimulation::deviceSimulation);
  t.Field("currentDeviceSimulation", &GameEngineDeviceSimulation::currentDeviceSimulation);
}

// Destroys the whole object rather than just this component, so whatever the template placed on or
// below it goes as well.
void GameEngineDeviceSimulation::Awake() { Destroy(widget()); }
