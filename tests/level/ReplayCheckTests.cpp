// What a replay's name claims and whether a run keeps it.

#include "level/ReplayCheck.h"

#include <gtest/gtest.h>

// The star must follow the level's name directly and end the name. Level_40-gold starts with
// Level_4 but goes on with a 0, and -gold-keys has more after the star, so both claim just a win.
// A folder in front makes no difference.
TEST(ReplayClaims, TheNameClaimsAStarOnlyForTheLevelItBelongsTo) {
  struct Case {
    const char* file;
    ReplayClaim claim;
  };
  for (const Case& c :
       {Case{"replays/Level_4-gold.jsonl", ReplayClaim::Gold}, Case{"Level_4-silver.jsonl", ReplayClaim::Silver},
        Case{"Level_4-bronze.jsonl", ReplayClaim::Bronze}, Case{"Level_4.jsonl", ReplayClaim::Win},
        Case{"Level_4-keys.jsonl", ReplayClaim::Win}, Case{"Level_4-gold-keys.jsonl", ReplayClaim::Win},
        Case{"Level_40-gold.jsonl", ReplayClaim::Win}}) {
    EXPECT_EQ(ClaimOfReplay("Level_4", c.file), c.claim) << c.file;
  }
}

TEST(ReplayClaims, ARunKeepsAClaimOnlyByWinningWithTheStarItNames) {
  // saidCannotBeWon defaults to false, so only the last case has to set it.
  auto run = [](bool ended, bool won, LevelResult::Star star, bool saidCannotBeWon = false) {
    ReplayOutcome o;
    o.ended = ended;
    o.won = won;
    o.star = star;
    o.saidCannotBeWon = saidCannotBeWon;
    return o;
  };
  struct Case {
    const char* name;
    ReplayClaim claim;
    ReplayOutcome outcome;
    bool kept;
  };
  // A star claim needs exactly that star: a silver claim is broken even by gold. A plain win needs
  // no star, but the run must have ended and been won. Having said that the level cannot be won
  // breaks the claim even when the star is right.
  const Case cases[] = {
      {"gold won gold", ReplayClaim::Gold, run(true, true, LevelResult::kGold), true},
      {"gold won silver", ReplayClaim::Gold, run(true, true, LevelResult::kSilver), false},
      {"silver won gold", ReplayClaim::Silver, run(true, true, LevelResult::kGold), false},
      {"bronze won bronze", ReplayClaim::Bronze, run(true, true, LevelResult::kBronze), true},
      {"win without a star", ReplayClaim::Win, run(true, true, LevelResult::kNone), true},
      {"lost", ReplayClaim::Win, run(true, false, LevelResult::kNone), false},
      {"did not end", ReplayClaim::Win, run(false, false, LevelResult::kNone), false},
      {"won after saying it could not be won", ReplayClaim::Gold, run(true, true, LevelResult::kGold, true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepsClaim(c.claim, c.outcome), c.kept) << c.name;
}
