#pragma once
// Leaderboards and achievements. No leaderboard service is connected on the platforms this
// game is built for: every call answers "not available" and the callers' failure path is
// the normal path. Ids come from the build configuration (`leaderboards`, `achievements`).

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameEngineGameCenter : public GameEngineSingleton<GameEngineGameCenter> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  /// One row of a leaderboard.
  struct GameEngineLeaderboardScore {
    GameEngineLeaderboardScore(std::int32_t rank_, std::string userID_, std::int32_t score_)
        : rank(rank_), userName("???"), userID(std::move(userID_)), score(score_) {}
    GameEngineLeaderboardScore(std::int32_t rank_, std::string userID_, std::string userName_, std::int32_t score_)
        : rank(rank_), userName(std::move(userName_)), userID(std::move(userID_)), score(score_) {}
    std::int32_t rank;
    std::string userName;
    std::string userID;
    std::int32_t score;
  };

  // Fields in declared order.
  static inline GameEngineEvent<> OnSubmitScoreFinished;
  static inline GameEngineEvent<> OnLeaderboardScoresChanged;
  /// Scores of the last request; none before the first.
  std::optional<std::vector<GameEngineLeaderboardScore>> leaderboardScores;
  std::string _leaderboardID;
  std::int32_t _amountTopScores = 0;
  std::int32_t _amountFriends = 0;
  std::int32_t _amountPlayerCentered = 0;

  /// Neither callback is called: there is no service to log in to.
  void Authenticate(std::function<void()> authenticateSuccess, std::function<void()> authenticateFailed);
  void ShowLeaderboard(const std::string& leaderboardID);
  void ShowLeaderboards();
  void ShowAchievements();
  void SubmitScore(std::int32_t score, const std::string& leaderboardID);
  /// Warns when the build configuration has no id at that index.
  void SubmitScore(std::int32_t score, int leaderboardIndex);
  void UnlockAchievement(const std::string& achievementID);
  void UnlockAchievement(int achievementId);
  /// Logs the request, empties the scores and keeps the parameters.
  void LoadLeaderboardScores(const std::string& leaderboardID, std::int32_t amountTopScores, std::int32_t amountFriends,
                             std::int32_t amountPlayerCentered);
  bool IsAuthenticated() const { return false; }
  const std::optional<std::vector<GameEngineLeaderboardScore>>& GetLeaderboardScores() const {
    return leaderboardScores;
  }
  /// None: nobody is logged in.
  std::optional<std::string> GetLocalPlayerName() const { return std::nullopt; }
  std::optional<std::string> GetAvatarURL() const { return std::nullopt; }

  /// The build configuration's id at `index`; none beyond the list or for an empty entry.
  static std::optional<std::string> LeaderboardId(int index);
  static std::optional<std::string> AchievementId(int index);
};
