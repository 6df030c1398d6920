/*
 * Turns leaderboard and achievement indices into the ids of the build configuration and keeps the
 * parameters of the last score request. The index forms of SubmitScore and UnlockAchievement look
 * up the id and pass it to the forms that take a string, whose bodies are empty.
 */
#include "framework/monetization/GameEngineGameCenter.h"

#include "framework/core/GameEngine.h"
#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineGameCenter) {
  t.Field("_leaderboardID", &GameEngineGameCenter::_leaderboardID);
  t.Field("_amountTopScores", &GameEngineGameCenter::_amountTopScores);
  t.Field("_amountFriends", &GameEngineGameCenter::_amountFriends);
  t.Field("_amountPlayerCentered", &GameEngineGameCenter::_amountPlayerCentered);
  t.Operation("ShowLeaderboards", &GameEngineGameCenter::ShowLeaderboards);
  t.Operation("ShowAchievements", &GameEngineGameCenter::ShowAchievements);
}

namespace {
// Returns a copy of the id. A null list, an index out of range and an empty entry all give none:
// with two ids, index 1 gives the second and index 2 gives none.
std::optional<std::string> IdAt(const std::vector<std::string>* ids, int index) {
  // The negative test has to come before the cast to size_t below, where -1 would become a huge
  // index.
  if (!ids || index < 0 || index >= static_cast<int>(ids->size())) return std::nullopt;
  const std::string& id = (*ids)[static_cast<size_t>(index)];
  if (id.empty()) return std::nullopt;
  return id;
}
}  // namespace

std::optional<std::string> GameEngineGameCenter::LeaderboardId(int index) {
  const auto* config = GameEngine::buildConfiguration();
  return IdAt(config ? &config->leaderboards : nullptr, index);
}

std::optional<std::string> GameEngineGameCenter::AchievementId(int index) {
  const auto* config = GameEngine::buildConfiguration();
  return IdAt(config ? &config->achievements : nullptr, index);
}

void GameEngineGameCenter::Authenticate(std::function<void()>, std::function<void()>) {}
void GameEngineGameCenter::ShowLeaderboard(const std::string&) {}
void GameEngineGameCenter::ShowLeaderboards() {}
void GameEngineGameCenter::ShowAchievements() {}
void GameEngineGameCenter::SubmitScore(std::int32_t, const std::string&) {}

void GameEngineGameCenter::SubmitScore(std::int32_t score, int leaderboardIndex) {
  if (auto id = LeaderboardId(leaderboardIndex)) {
    // `*id` is a string, so this picks the string overload and does not call itself again.
    SubmitScore(score, *id);
    return;
  }
  Log::Warning("GameEngineGameCenter: Can't submit to leaderboard index {}, not set", leaderboardIndex);
}

void GameEngineGameCenter::UnlockAchievement(const std::string&) {}

void GameEngineGameCenter::UnlockAchievement(int achievementId) {
  // An index without an id is passed over silently, whereas SubmitScore logs a warning.
  if (auto id = AchievementId(achievementId)) UnlockAchievement(*id);
}

void GameEngineGameCenter::LoadLeaderboardScores(const std::string& leaderboardID, std::int32_t amountTopScores,
                                                 std::int32_t amountFriends, std::int32_t amountPlayerCentered) {
  Log::Info("### LoadLeaderboardScores : {}", leaderboardID);
  // Makes an empty list, not none, so GetLeaderboardScores can tell a request without rows from no
  // request at all.
  leaderboardScores.emplace();
  _leaderboardID = leaderboardID;
  _amountTopScores = amountTopScores;
  _amountFriends = amountFriends;
  _amountPlayerCentered = amountPlayerCentered;
}
