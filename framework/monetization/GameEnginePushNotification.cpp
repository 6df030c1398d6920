/*
 * Holds the push notification state and, where the build configuration reports support, calls
 * UpdateDeviceToken once a second.
 */
#include "framework/monetization/GameEnginePushNotification.h"

#include "framework/core/GameEngine.h"

REGISTER_COMPONENT(GameEnginePushNotification) {
  t.Field("pushNotificationsEnabled", &GameEnginePushNotification::pushNotificationsEnabled);
  t.Field("sendNextPushNotificationDelay", &GameEnginePushNotification::sendNextPushNotificationDelay);
  t.Operation("UpdateDeviceToken", &GameEnginePushNotification::UpdateDeviceToken);
}

namespace {
bool Supported() {
  // A missing build configuration counts as no support.
  const auto* config = GameEngine::buildConfiguration();
  return config && config->isPushNotificationSupported();
}
}  // namespace

void GameEnginePushNotification::Awake() {
  scheduledNotifications.clear();
  scheduledPushNotifications.clear();
  // The string has to match the operation name registered above; the first call comes after one
  // second.
  if (Supported()) InvokeRepeating("UpdateDeviceToken", 1.0f, 1.0f);
}

void GameEnginePushNotification::RegisterPushNotifications() {
  if (Supported() && !token) pushNotificationsEnabled = true;
}
