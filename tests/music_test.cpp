// The tune and the shell's mute buttons: who starts the music, who stops all
// sound, and how many copies play, across screens, relaunches and the
// application's activation.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "game_fixture.h"

using testing_game::Game;

namespace {

// The sound requests in the log since the last call: "start" and "stop".
std::string soundEvents(Game& g) {
  // Reading the log also empties it, so a test that runs "log" first discards the requests made so
  // far. Each name found is followed by a space, which the expected strings must repeat: two stops
  // read "stop stop ".
  const std::string log = g.run("log")[0];
  std::string out;
  for (std::size_t at = 0; (at = log.find("\"type\":\"", at)) != std::string::npos;) {
    // Skips the eight characters of the match, leaving the index at the value. This also moves the
    // search on, so the loop ends.
    at += 8;
    std::string type = log.substr(at, log.find('"', at) - at);
    if (type == "music-start") out += "start ";
    if (type == "sound-stop-all") out += "stop ";
  }
  return out;
}

TEST(Music, FirstLaunchTitleStartsTheTuneOnceFromItsBeginning) {
  Game g;
  g.toTitle();
  // Read raw and before any other log call, since soundEvents would drop the asset, position and
  // repeats checked here.
  const std::string log = g.run("log")[0];
  EXPECT_NE(log.find(R"({"type":"music-start","asset":"bgSound","position":0,"repeats":2147483647})"),
            std::string::npos)
      << log;
  EXPECT_EQ(g.get("sound:copies"), "1");
  EXPECT_EQ(g.get("mute_mc:frame"), "1");
  EXPECT_EQ(g.get("mute_mc:button"), "true");
  EXPECT_EQ(g.get("main.mv"), "false");
  EXPECT_EQ(g.get("main.pauseSoundVar"), "false");
}

TEST(Music, MutedOnTheTitleStaysSilentThroughTheScreensIntoALevel) {
  Game g;
  g.toTitle();
  // The log is emptied first so that the start made by the title is not counted with the press.
  g.run("log\nclick mute_mc");
  EXPECT_EQ(soundEvents(g), "stop ");
  EXPECT_EQ(g.get("mute_mc:frame"), "2");
  EXPECT_EQ(g.get("main.mv"), "true");
  EXPECT_EQ(g.get("main.pauseSoundVar"), "true");
  g.run("click play_btn\nclick easy");
  EXPECT_EQ(g.get("mute_mc:frame"), "2");  // the select screen's button
  EXPECT_EQ(g.get("sound:copies"), "0");
  g.run("click leve1");
  EXPECT_EQ(g.get("sound:copies"), "0");
  // Only the absence of a start is checked, because a select screen shown while muted requests a
  // stop of its own.
  EXPECT_EQ(soundEvents(g).find("start"), std::string::npos);
}

TEST(Music, UnmutingOnASelectScreenStartsTheTuneAndTheNextScreenLetsItPlay) {
  Game g;
  g.toTitle();
  // The closing log discards the stops caused by the mute press and by the select screen, leaving
  // only the next press to be seen.
  g.run("click mute_mc\nclick play_btn\nclick easy\nlog");
  g.run("click mute_mc");
  EXPECT_EQ(soundEvents(g), "start ");
  EXPECT_EQ(g.get("mute_mc:frame"), "1");
  EXPECT_EQ(g.get("main.mv"), "false");
  EXPECT_EQ(g.get("main.pauseSoundVar"), "false");
  g.run("click leve1");  // the level does not restart the tune
  EXPECT_EQ(soundEvents(g), "");
  EXPECT_EQ(g.get("sound:copies"), "1");
}

// Frame 1 goes with mv false and frame 2 with mv true. Setting the flag by hand breaks that
// pairing, and the press then changes neither the frame nor the sound.
TEST(Music, ToggleDoesNothingWhenTheButtonAndTheFlagDisagree) {
  Game g;
  g.toTitle();
  g.run("set main.mv true\nlog\nclick mute_mc");  // frame 1 but mv already true
  EXPECT_EQ(soundEvents(g), "");
  EXPECT_EQ(g.get("mute_mc:frame"), "1");
  EXPECT_EQ(g.get("main.pauseSoundVar"), "false");
}

TEST(Music, ASelectScreenShownWhileMutedStopsAllSound) {
  Game g;
  g.toTitle();
  // Here the flag is set without a press, so the stop and frame 2 can only come from the select
  // screen reading it as it appears.
  g.run("click play_btn\nset main.mv true\nlog\nclick easy");
  EXPECT_EQ(soundEvents(g), "stop ");
  EXPECT_EQ(g.get("mute_mc:frame"), "2");
}

TEST(Music, RelaunchAfterMutingStartsWithTheMusicOn) {
  Game g;
  g.toTitle();
  g.run("click mute_mc\nrelaunch");
  // Checked before the title is reached again, so it is the relaunch that resets the flag.
  EXPECT_EQ(g.get("main.mv"), "false");
  g.toTitle();
  EXPECT_EQ(g.get("sound:copies"), "1");
  EXPECT_EQ(g.get("mute_mc:frame"), "1");
}

// Activation and deactivation on each screen, muted or not:
// (screen, muted) -> sound requests of deactivate, then of activate.
struct LifecycleCase {
  // The steps are console commands separated by newlines, empty for the title itself. The two
  // expected strings use the form of soundEvents, trailing space included.
  const char* name;
  const char* steps;  // from the title
  bool muted;
  const char* onDeactivate;
  const char* onActivate;
  int copiesAfter;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class Lifecycle : public testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, DeactivateStopsAndActivateRestartsUnlessMuted) {
  const LifecycleCase& c = GetParam();
  Game g;
  g.toTitle();
  // Muting comes before the steps, so the screens on the way are entered muted.
  if (c.muted) g.run("click mute_mc");
  g.run(c.steps);
  // The steps make sound requests of their own, which are discarded here. The check after it
  // empties the log again, so the last one sees only what activate did.
  g.run("log\ndeactivate");
  EXPECT_EQ(soundEvents(g), c.onDeactivate);
  g.run("activate");
  EXPECT_EQ(soundEvents(g), c.onActivate);
  EXPECT_EQ(g.get("sound:copies"), std::to_string(c.copiesAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Lifecycle,
    testing::Values(LifecycleCase{"title", "", false, "stop ", "start ", 1},
                    LifecycleCase{"title_muted", "", true, "stop ", "", 0},
                    LifecycleCase{"mode", "click play_btn", false, "stop ", "start ", 1},
                    LifecycleCase{"select", "click play_btn\nclick diff", false, "stop ", "start ", 1},
                    LifecycleCase{"level", "click play_btn\nclick easy\nclick leve1", false, "stop ",
                                  "start ", 1},
                    LifecycleCase{"level_muted", "click play_btn\nclick easy\nclick leve1", true,
                                  "stop ", "", 0}));

// Activation starts a copy without stopping the one that plays. The cases above end with a single
// copy because a deactivation came first. They register as Screens/Lifecycle, so this plain TEST
// does not clash with their fixture.
TEST(Lifecycle, ActivationWhileTheTunePlaysAddsASecondCopy) {
  Game g;
  g.toTitle();
  g.run("activate");
  EXPECT_EQ(g.get("sound:copies"), "2");
  g.run("deactivate");  // one stop silences every copy
  EXPECT_EQ(g.get("sound:copies"), "0");
}

TEST(Lifecycle, EndScreenUnbindsTheActivationHandlers) {
  Game g;
  g.toTitle();
  // Jumps straight to the end screen through the shell, without playing the levels.
  g.session().shell().gotoAndStop("gameEnds");
  g.run("log\ndeactivate");
  EXPECT_EQ(soundEvents(g), "");
  EXPECT_EQ(g.get("sound:copies"), "1");  // the music plays on
  g.run("activate");
  EXPECT_EQ(soundEvents(g), "");
  EXPECT_EQ(g.get("sound:copies"), "1");
  // Play again brings the title back, which binds them again.
  g.run("click playagain_btn\nlog\ndeactivate");
  EXPECT_EQ(soundEvents(g), "stop ");
}

// The end screen takes its button frame from the shared flag, so a mute made on the title shows as
// frame 2, and one press here brings the music back.
TEST(Music, EndScreenMuteButtonFollowsTheSharedState) {
  Game g;
  g.toTitle();
  g.run("click mute_mc");
  g.session().shell().gotoAndStop("gameEnds");
  EXPECT_EQ(g.get("mute_mc:frame"), "2");
  g.run("log\nclick mute_mc");
  EXPECT_EQ(soundEvents(g), "start ");
  EXPECT_EQ(g.get("main.mv"), "false");
}

}  // namespace
