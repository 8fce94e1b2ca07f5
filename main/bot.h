// The autoplay bot: a player that never tires, for the people who tune, test
// and debug the game. It drives a whole Session as a player would, from what
// a player can see and nothing hidden.
//
// What it reads: only a Sight (main/bot_sight.h) of each tick, taken from the
// display tree: screens, frame labels of the couple and the watchers, the
// small "!" over an onlooker that walks on still watching, the edge markers,
// the indicator's warning, where the panels stand. It never reads a field of
// the game (no catch or look flag, no timer, no tuning) to decide anything.
// What it does: presses and releases at design-canvas points through the
// display root's pointer input, the path a finger's events take from the
// host; each press aims at a point of the item that a press really reaches.
//
// How it plays (the watchers' rules, seen from outside): it holds the couple
// while nothing warns; it lets go when an onlooker starts to turn (its look,
// and the catch, come about a second later), when the indicator announces a
// peeker (it leans out 28 ticks later), and while any watcher looks or walks
// on still watching; it taps every watcher it can reach that looks at the
// couple (an onlooker looking or walking on with its "!", a peeker leaning
// out), then kisses again; it presses on through the stage panels, the fail
// panel and adverts, and through the screens to the levels of its plan.
//
// Its skill: it sees every tick as it was `reactionMs` earlier (the delay of
// the one clock, never the wall clock), so it answers a warning that late;
// and it overlooks a warning (an onlooker's turn, an announcement) with the
// chance `missChance`, drawn from its own random source (seeded; the game's
// draws stay the game's), which then costs a life. A good and an average
// player are the two presets.
//
// What it measures (for the balance report): every attempt at a stage, from
// the couple's appearance (the clocks start with it) to its end, the lives
// lost, the taps made; the stage's time limit is the one thing it reads from
// the console's fields (`levelArray`), and only to write it down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/bot_plan.h"
#include "main/bot_sight.h"
#include "main/session.h"

namespace game {

// One attempt at a stage, as the bot saw it.
struct Attempt {
  enum class End { Full, Caught, TimeUp, Left };
  int level = 0, stage = 0;
  End end = End::Left;
  double ms = 0;       // from the couple's appearance to the full meter or the fail panel
  double limitMs = 0;  // the stage's countdown
  int livesLost = 0;   // life icons seen shrinking away
  int taps = 0;        // presses on watchers
};
const char* endName(Attempt::End e);

class Bot {
 public:
  // `seed` seeds the bot's own draws (its overlooked warnings; in a climb, the
  // mode it starts with).
  Bot(Session& session, BotSkill skill, BotPlan plan, std::uint64_t seed);

  // Looks, measures and acts once; called after every display tick.
  void step();

  // The plan is played out, or the bot gave up or cannot go on (a climb
  // never ends by itself).
  bool done() const { return !stopped_.empty(); }
  // Why it stopped: "played", or what held it up.
  const std::string& stopped() const { return stopped_; }
  const std::vector<Attempt>& attempts() const { return attempts_; }
  // Returns and forgets the attempts recorded so far (for runs without end).
  std::vector<Attempt> takeAttempts() { return std::exchange(attempts_, {}); }
  const std::vector<int>& completed() const { return completed_; }
  // Called when a level's game screen comes up (the level's number).
  std::function<void(int)> onLevelEntered;

 private:
  // Perceiving.
  const Sight& perceived() const;
  void noteWarnings(const Sight& p);
  // Deciding.
  void navigate(const Sight& p);
  void play(const Sight& p);
  int wantedLevel(const Sight& p);
  // Acting: a tap (down and up) or a hold on the item at `path`; each false,
  // doing nothing, when nothing of it can be reached or it was pressed less
  // than a reaction ago.
  bool tap(const std::string& path);
  std::optional<rt::Point> aimAt(const std::string& path);  // a point that reaches it
  bool hold(const std::string& path);
  void letGo();
  // Measuring.
  void tally(const Sight& now);
  void closeAttempt(Attempt::End end);
  double stageLimitMs(int stage);

  Session& session_;
  BotSkill skill_;
  BotPlan plan_;
  std::mt19937_64 random_;
  rt::Time reaction_;  // skill_.reactionMs in clock units
  // The sights of the last reaction and a tick, a ring: seen_[seenAt_] is the
  // newest, the slot after it the oldest (of the slots filled so far).
  std::vector<Sight> seen_;
  std::size_t seenAt_ = 0, seenCount_ = 0;
  Sight previous_;    // the sight of the step before (for the tally)
  rt::Time now_ = 0;  // the clock at this step
  // The hand.
  bool holding_ = false;                                    // the pointer is down on the couple
  rt::Time heldSince_ = 0;                                  // when it went down
  std::map<std::string, rt::Time, std::less<>> pressedAt_;  // last press per item path
  // Warnings: what the bot overlooked of the warnings under way.
  std::array<Walker, 6> lastWalker_{};  // the perceived frames of the step before
  std::array<bool, 6> overlookedTurn_{};
  bool lastAnnouncing_ = false, overlookedAnnouncement_ = false;
  // The plan.
  std::size_t nextInPlan_ = 0;   // index into plan_.levels
  int level_ = 0;                // the level last entered (0: none)
  bool leaving_ = false;         // in a level only to leave it through home
  bool climbDifficult_ = false;  // a climb's mode
  std::string stopped_;          // why it stopped (empty: it plays on)
  // The tally.
  std::vector<int> completed_;     // the levels completed, in order
  std::vector<Attempt> attempts_;  // the attempts ended, in order
  bool attemptOpen_ = false;       // an attempt is under way
  Attempt attempt_;                // the attempt under way
  rt::Time attemptStart_ = 0;      // when the couple appeared for it
  int stage_ = 1;                  // the stage being played (counted by the bot)
  int failuresAtStage_ = 0;        // attempts at stage_ failed in a row
};

}  // namespace game
