#pragma once
// The social login (the Facebook SDK). Not connected on the platforms this game is built for:
// every request calls its callback back at once with negative results.

#include "framework/core/GameEngineSingleton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameEngineFacebook : public GameEngineSingleton<GameEngineFacebook> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  using InitializedCallback = std::function<void(bool initialized)>;
  using LoggedInCallback = std::function<void(bool loggedIn, bool cancelled, bool error)>;

  // Fields in declared order.
  static inline std::vector<InitializedCallback> onInitialized;
  static inline std::vector<LoggedInCallback> onLoggedIn;
  bool isInitializing = false;
  bool isLoggingIn = false;
  bool cancelledInSession = false;

  bool isUserLoggedIn() const { return false; }
  /// Calls `result(false)` at once when given.
  void Init(InitializedCallback result);
  /// Calls `callback(none, false, false)` at once.
  void RefreshFacebookAccessToken(bool forceRelogin,
                                  const std::function<void(std::optional<std::string> token, bool, bool)>& callback);
  bool HasUserFriendsPemission() const { return false; }
  /// Calls `result(false, false, false)` at once when given.
  void LogIn(bool forceRelogin, const LoggedInCallback& result);
  void Logout() {}
  void ActivateApp() {}
  void InviteFriends() {}
  /// Calls `onDone(none)` at once.
  void GetFriendsList(const std::function<void(const std::vector<std::string>* friends)>& onDone);
  void ResetCancelState() { cancelledInSession = false; }

  void Awake() override;
};
