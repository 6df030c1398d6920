/*
 * Passes the question on to the system query and treats a failed query as not connected, so
 * callers cannot tell the two apart except by the logged error.
 */
#include "framework/services/GameEngineInternetReachability.h"

#include "platform/core/Log.h"
#include "platform/os/NetworkReachability.h"

REGISTER_COMPONENT(GameEngineInternetReachability) {
  t.Field("isInitializedAndroid", &GameEngineInternetReachability::isInitializedAndroid);
}

bool GameEngineInternetReachability::IsReachable() {
  isInitializedAndroid = true;
  bool connected = false;
  std::string error;
  if (!NetworkReachability::Query(connected, error)) {
    Log::Error("GameEngineInternetReachability: {}", error);
    return false;
  }
  return connected;
}
