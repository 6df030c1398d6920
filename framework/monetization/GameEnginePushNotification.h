#pragma once
// Push notifications. No push service is connected on the platforms this game is built for:
// no device token ever arrives, so notifications are never enabled.

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameEnginePushNotification : public GameEngineSingleton<GameEnginePushNotification> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEnginePushNotification"};

  struct GameEnginePushNotificationScheduled {
    std::string playerID;
    std::string message;
  };

  // Fields in declared order.
  bool pushNotificationsEnabled = false;
  /// The device's push token; none until received.
  std::optional<std::string> token;
  std::vector<std::int32_t> scheduledNotifications;
  std::vector<GameEnginePushNotificationScheduled> scheduledPushNotifications;
  float sendNextPushNotificationDelay = 0;

  /// Starts asking for the device token every second when the build supports notifications.
  void Awake() override;
  void UpdateDeviceToken() {}
  /// Enables notifications when the build supports them and no token is known yet.
  void RegisterPushNotifications();
  bool ArePushNotificationEnabled() const { return token.has_value(); }
  void RelinkPlayerAccount() {}
  void SendPushNotification(const std::string&, const std::string&) {}
  void ScheduleLocalNotification(float, const std::string&, const std::string&) {}
  void CancelLocalPushNotifications() {}
};
