/*
 * Answers login requests inside the call itself, so a given callback has run before the call
 * returns and no request is left pending.
 */
#include "framework/monetization/GameEngineFacebook.h"

REGISTER_COMPONENT(GameEngineFacebook) {}

void GameEngineFacebook::Awake() {
  // Both callback lists are static and outlive an instance, so a new one starts by emptying them.
  onInitialized.clear();
  onLoggedIn.clear();
  isInitializing = false;
  isLoggingIn = false;
}

void GameEngineFacebook::Init(InitializedCallback result) {
  if (result) result(false);
}

void GameEngineFacebook::RefreshFacebookAccessToken(
    bool, const std::function<void(std::optional<std::string>, bool, bool)>& callback) {
  if (callback) callback(std::nullopt, false, false);
}

void GameEngineFacebook::LogIn(bool, const LoggedInCallback& result) {
  if (result) result(false, false, false);
}

void GameEngineFacebook::GetFriendsList(const std::function<void(const std::vector<std::string>*)>& onDone) {
  if (onDone) onDone(nullptr);
}
