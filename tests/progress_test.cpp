// Progress kept across launches, the unlock rules and the end screen's totals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "game_fixture.h"
#include "main/session.h"

using testing_game::Game;
namespace fs = std::filesystem;

namespace {

// Indexed by the same slot as progress.score, where slot 0 has no digit: score[7] is read and
// stored under "levelScore7". The console reaches the same value as "main." plus the key.
const char* const kScoreKeys[] = {"levelScore",  "levelScore1", "levelScore2", "levelScore3",
                                  "levelScore4", "levelScore5", "levelScore6", "levelScore7"};
// Slot for slot with kScoreKeys, but for progress.playSeconds, so playSeconds[3] is stored as
// "tcount3".
const char* const kTimeKeys[] = {"tcount",  "tcount1", "tcount2", "tcount3",
                                 "tcount4", "tcount5", "tcount6", "tcount7"};

// Writes rows straight into the record file, as an older or damaged run might.
void writeRows(const fs::path& dir, const std::string& inserts) {
  {  // a first launch creates the record
    // The inner scope ends this game before the file is opened below, and keepData leaves the
    // directory behind for that step.
    Game g(dir);
    g.keepData();
  }
  sqlite3* h = nullptr;
  // SQLite creates a missing file here without complaint, so a record that was never made shows up
  // only at the DELETE, which needs the table to exist.
  ASSERT_EQ(sqlite3_open((dir / "levels.db").c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  // Emptying the table first leaves the rows of the case as the only ones, so a field the case
  // does not insert must come out as its default.
  ASSERT_EQ(sqlite3_exec(h, ("DELETE FROM record;" + inserts).c_str(), nullptr, nullptr, &err),
            SQLITE_OK)
      << (err ? err : "");
  sqlite3_close(h);
}

// The two counts are level numbers, not amounts: levels 1 to 4 belong to the easy mode and 5 to 8
// to the difficult one. That is why the difficult count starts at 5.
TEST(Progress, FirstLaunchHasTheDefaultsAndOnlyTheFirstLevelOfEachModeOpen) {
  Game g;
  EXPECT_EQ(g.get("main.selectCnt"), "1");
  EXPECT_EQ(g.get("main.selectCnt1"), "5");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g.get(std::string("main.") + kScoreKeys[i]), "0");
    EXPECT_EQ(g.get(std::string("main.") + kTimeKeys[i]), "0");
  }
  // A record that does not exist yet is normal and must not be reported, unlike the damaged one
  // further down.
  EXPECT_EQ(g.diagnostics(), "");
  g.toSelect(false);
  // Frame 2 of a level button means open and frame 1 means locked, so a count of 1 gives 2 for the
  // first button and 1 for the second.
  EXPECT_EQ(g.get("leve1:frame"), "2");
  EXPECT_EQ(g.get("leve2:frame"), "1");
  g.run("click leve2");  // locked: nothing happens
  EXPECT_EQ(g.get("main:label"), "\"select_page\"");
}

TEST(Progress, EveryScoreAndPlayTimeIsTheSameAfterARelaunch) {
  Game g;
  app::Shell& sh = g.session().shell();
  for (int i = 0; i < 8; ++i) {
    // 0.1 has no exact binary form, so the exact comparison after the relaunch fails if a score is
    // shortened or rounded on its way through the record. Each slot gets its own value, which also
    // shows up swapped slots.
    sh.progress.score[i] = 1000.25 * (i + 1) + 0.1;  // fractional scores keep every digit
    sh.progress.playSeconds[i] = 61 * (i + 1);
  }
  sh.progress.save();
  // The new count follows from the level completed, not from the old count plus one: the count is
  // 1 here, and completing level 2 makes it 3. In the same way level 6 takes the difficult count
  // from 5 to 7.
  sh.flow.lastEasyPick = 2;
  sh.unlockNext(app::Mode::Easy);
  sh.flow.lastDifficultPick = 6;
  sh.unlockNext(app::Mode::Difficult);
  const std::string before = g.run("get main.levelScore main.levelScore5 main.tcount3 main.tcount7")[0];
  g.run("relaunch");
  // Fetched anew from the session; the reference taken before the relaunch is not used past it.
  app::Shell& again = g.session().shell();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(again.progress.score[i], 1000.25 * (i + 1) + 0.1) << kScoreKeys[i];
    EXPECT_EQ(again.progress.playSeconds[i], 61 * (i + 1)) << kTimeKeys[i];
  }
  EXPECT_EQ(g.run("get main.levelScore main.levelScore5 main.tcount3 main.tcount7")[0], before);
  EXPECT_EQ(g.get("main.selectCnt"), "3");
  EXPECT_EQ(g.get("main.selectCnt1"), "7");
  g.toSelect(true);
  EXPECT_EQ(g.get("leve7:frame"), "2");
  EXPECT_EQ(g.get("leve8:frame"), "1");
}

TEST(Progress, ValuesSetButNotSavedAreWrittenByANormalClose) {
  // A score or play time counted since the last save step (the fourth stage
  // of a level, the seconds before leaving through home) reaches the device
  // when the app closes.
  Game g;
  g.run("set main.levelScore2 77\nset main.tcount5 12");
  g.run("relaunch");
  EXPECT_EQ(g.get("main.levelScore2"), "77");
  EXPECT_EQ(g.get("main.tcount5"), "12");
}

// Fields missing from the rows may still appear in the wanted list, which is how a case checks
// that they fall back to their defaults.
struct StoredCase {
  const char* name;
  std::string rows;                                  // SQL inserts
  std::vector<std::pair<std::string, std::string>> want;  // field -> JSON
};

// GoogleTest finds this by the type's namespace and prints the case by name in its messages, so it
// has to stay in the same namespace as the struct.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredValues : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredValues, LoadUsesWhatIsUsableAndDefaultsTheRest) {
  const StoredCase& c = GetParam();
  fs::path dir = testing_game::freshDir("stored");
  writeRows(dir, c.rows);
  Game g(dir);
  for (const auto& [field, json] : c.want) EXPECT_EQ(g.get("main." + field), json) << field;
  // Single values that cannot be used are replaced without a message; only a record that cannot be
  // read as a whole is reported.
  EXPECT_EQ(g.diagnostics(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Records, StoredValues,
    testing::Values(
        StoredCase{"some_keys",
                   "INSERT INTO record VALUES('selectCnt',3);"
                   "INSERT INTO record VALUES('levelScore6',42.5);"
                   "INSERT INTO record VALUES('tcount1',90);",
                   {{"selectCnt", "3"},
                    {"selectCnt1", "5"},
                    {"levelScore6", "42.5"},
                    {"levelScore", "0"},
                    {"tcount1", "90"},
                    {"tcount", "0"}}},
        StoredCase{"unknown_keys_ignored",
                   "INSERT INTO record VALUES('volume',0.5);"
                   "INSERT INTO record VALUES('selectCnt1',6);",
                   {{"selectCnt1", "6"}, {"selectCnt", "1"}}},
        StoredCase{"text_and_null",
                   "INSERT INTO record VALUES('selectCnt','four');"
                   "INSERT INTO record VALUES('levelScore',NULL);"
                   "INSERT INTO record VALUES('tcount2','lots');",
                   {{"selectCnt", "1"}, {"levelScore", "0"}, {"tcount2", "0"}}},
        StoredCase{"negative_scores_and_times",
                   "INSERT INTO record VALUES('levelScore3',-5);"
                   "INSERT INTO record VALUES('tcount4',-1);",
                   {{"levelScore3", "0"}, {"tcount4", "0"}}},
        StoredCase{"counts_outside_their_range",
                   "INSERT INTO record VALUES('selectCnt',9);"
                   "INSERT INTO record VALUES('selectCnt1',2);",
                   {{"selectCnt", "4"}, {"selectCnt1", "5"}}},
        StoredCase{"fractional_counts_and_times",
                   "INSERT INTO record VALUES('selectCnt',2.7);"
                   "INSERT INTO record VALUES('tcount5',75.9);",
                   {{"selectCnt", "2"}, {"tcount5", "75"}}},
        StoredCase{"huge_values",
                   "INSERT INTO record VALUES('tcount',1e300);"
                   "INSERT INTO record VALUES('levelScore',1e300);",
                   {{"tcount", "134217727"}, {"levelScore", "134217727"}}}));

TEST(Progress, DamagedRecordStartsFromDefaultsSaysSoOnceAndPlaysOn) {
  fs::path dir = testing_game::freshDir("damaged");
  {
    // The file has to exist with content that is no SQLite database; a missing one would count as
    // a first launch and be met with silence.
    std::ofstream f(dir / "levels.db", std::ios::binary);
    f << "this is not a saved game";
  }
  Game g(dir);
  EXPECT_EQ(g.get("main.selectCnt"), "1");
  const std::string diag = g.diagnostics();
  EXPECT_NE(diag.find("started from defaults"), std::string::npos) << diag;
  // The first newline being the last character means exactly one line. An empty text would pass as
  // well, since npos equals a size of 0 minus 1, so the search for the message above has to stay.
  EXPECT_EQ(diag.find('\n'), diag.size() - 1) << "said once: " << diag;
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("levels.db.damaged-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  // The game goes on and its new progress is kept.
  g.session().shell().flow.lastEasyPick = 1;
  // Completing level 1 makes the count 2, and reading 2 after the relaunch shows that a working
  // record took the place of the damaged one.
  g.session().shell().unlockNext(app::Mode::Easy);
  g.run("relaunch");
  EXPECT_EQ(g.get("main.selectCnt"), "2");
}

TEST(Progress, DataDirectoryThatCannotBeWrittenPlaysOnAndSaysSoOnce) {
  fs::path base = testing_game::freshDir("blocked");
  { std::ofstream(base / "file") << "x"; }
  // The parent of this path is a regular file, so no directory can be made below it. Unlike
  // removed write permissions, this also stops a test run as root.
  Game g(base / "file" / "data");
  g.toSelect(false);
  g.session().shell().flow.lastEasyPick = 1;
  g.session().shell().unlockNext(app::Mode::Easy);
  g.session().shell().progress.save();
  EXPECT_EQ(g.get("main.selectCnt"), "2");  // this session keeps it
  g.run("relaunch");
  const std::string diag = g.diagnostics();
  EXPECT_NE(diag.find("cannot be saved"), std::string::npos) << diag;
  EXPECT_EQ(g.get("main.selectCnt"), "1");  // nothing could be kept
  EXPECT_FALSE(g.failed());
  fs::remove_all(base);
}

// The default data directory below a home that cannot be written: the same
// as an unwritable --data-dir, never a folder in the current directory.
TEST(Progress, UnwritableDefaultDataDirectoryKeepsProgressForTheSession) {
  fs::path base = testing_game::freshDir("blocked-home");
  { std::ofstream(base / "file") << "x"; }
  // An empty optional means the variable was not set at all, which differs from set but empty and
  // has to be restored with unsetenv.
  struct SavedEnv {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<SavedEnv> saved;
  for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
    // The text is copied at once because the pointer from getenv may no longer be valid after the
    // setenv and unsetenv calls below.
    const char* old = std::getenv(v);
    saved.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
  }
  setenv("HOME", (base / "file" / "home").c_str(), 1);
  // By the XDG convention this variable takes precedence over .local/share below HOME, so a value
  // from the tester's own environment would bypass the blocked home.
  unsetenv("XDG_DATA_HOME");
  // Only this call needs the changed environment. It is put back right after, before a game
  // starts, so later tests see the old values whatever happens here.
  const fs::path dir = game::defaultDataDir();
  for (const auto& e : saved)
    e.value ? setenv(e.name.c_str(), e.value->c_str(), 1) : unsetenv(e.name.c_str());
  EXPECT_EQ(dir, base / "file" / "home" / ".local" / "share" / game::kDataFolder);

  Game g(dir);
  g.toSelect(false);
  g.session().shell().flow.lastEasyPick = 1;
  g.session().shell().unlockNext(app::Mode::Easy);
  g.session().shell().progress.save();
  EXPECT_EQ(g.get("main.selectCnt"), "2");  // kept for the session
  const std::string diag = g.diagnostics();
  EXPECT_NE(diag.find("cannot be saved in " + dir.string()), std::string::npos) << diag;
  EXPECT_EQ(diag.find('\n'), diag.size() - 1) << "said once: " << diag;
  EXPECT_FALSE(g.failed());
  fs::remove_all(base);
}

// The data directory deleted in the middle of a game: the next save makes it
// again, so nothing of the session is lost at exit.
TEST(Progress, ADataDirectoryDeletedMidGameIsMadeAgainAndNothingIsLost) {
  Game g;
  g.toPlay(1);
  g.kiss(20);
  g.session().shell().progress.save();
  fs::remove_all(g.dir());
  g.kiss(10);
  g.run("wait 2000");
  // Read from the game instead of written as a number: what matters is that the relaunch keeps
  // whatever was counted, including the time after the directory was deleted.
  const std::string seconds = g.get("main.tcount");
  g.run("relaunch");
  // 20 kisses were saved before the deletion and 10 came after it, so 30 proves that both parts
  // reached the new record.
  EXPECT_EQ(g.get("main.levelScore"), "30");
  EXPECT_EQ(g.get("main.tcount"), seconds);
  const std::string diag = g.diagnostics();
  EXPECT_NE(diag.find("made it again"), std::string::npos) << diag;
  EXPECT_EQ(diag.find('\n'), diag.size() - 1) << "said once: " << diag;
}

// A score or play time at the store's cap: play adds nothing past it, so
// what the game shows, saves and loads again is the same number.
TEST(Progress, PlayAtTheStoresCapStaysThereThroughARelaunch) {
  Game g;
  g.toPlay(1);
  // The score starts 7 below the cap and the time 1 below it, so 30 kisses and 3 seconds would
  // overshoot both if play went on adding.
  g.run("set main.levelScore 134217720\nset main.tcount 134217726");
  g.kiss(30);
  g.run("wait 3000");
  EXPECT_EQ(g.get("main.levelScore"), "134217727");
  EXPECT_EQ(g.get("main.tcount"), "134217727");
  g.session().shell().progress.save();
  g.run("relaunch");
  EXPECT_EQ(g.get("main.levelScore"), "134217727");
  EXPECT_EQ(g.get("main.tcount"), "134217727");
  EXPECT_EQ(g.diagnostics(), "");
}

// The unlock rules, run on a stored count: (mode, stored count, level
// completed) -> count afterwards, and whether the store changed.
struct UnlockRule {
  // Chooses the key, the field and the limit together: selectCnt up to 4 for easy, selectCnt1 up
  // to 8 for difficult.
  bool difficult;
  double stored;
  int completed;
  double after;
};

void PrintTo(const UnlockRule& r, std::ostream* os) {
  *os << (r.difficult ? "difficult " : "easy ") << r.stored << " level " << r.completed;
}

class UnlockRules : public testing::TestWithParam<UnlockRule> {};

TEST_P(UnlockRules, CompletingALevelOpensTheNextAndNeverLowersTheCount) {
  const UnlockRule r = GetParam();
  Game g;
  app::Shell& sh = g.session().shell();
  const char* key = r.difficult ? "selectCnt1" : "selectCnt";
  // Store and field start out equal, so these cases do not depend on which of them unlockNext
  // reads; UnlockReloadsTheStoredCountFirst sets them apart.
  g.session().store().set(key, r.stored);
  (r.difficult ? sh.progress.difficultUnlocked : sh.progress.easyUnlocked) = r.stored;
  (r.difficult ? sh.flow.lastDifficultPick : sh.flow.lastEasyPick) = r.completed;
  sh.unlockNext(r.difficult ? app::Mode::Difficult : app::Mode::Easy);
  EXPECT_EQ(r.difficult ? sh.progress.difficultUnlocked : sh.progress.easyUnlocked, r.after);
  EXPECT_EQ(g.session().store().get(key), r.after);
}

// The result is the larger of the count and the completed level plus one, held at the mode's
// limit. Stored 3 with level 1 completed stays 3, because 2 would be lower; stored 8 with level 8
// completed stays 8, because there is no level 9.
INSTANTIATE_TEST_SUITE_P(Table, UnlockRules,
                         testing::Values(UnlockRule{false, 2, 2, 3}, UnlockRule{false, 4, 2, 4},
                                         UnlockRule{false, 3, 1, 3}, UnlockRule{false, 1, 1, 2},
                                         UnlockRule{false, 3, 3, 4}, UnlockRule{true, 7, 7, 8},
                                         UnlockRule{true, 8, 8, 8}, UnlockRule{true, 5, 5, 6},
                                         UnlockRule{true, 6, 5, 6}));

TEST(Progress, UnlockAtTheLimitWritesNothing) {
  Game g;
  app::Shell& sh = g.session().shell();
  sh.progress.easyUnlocked = 4;
  sh.flow.lastEasyPick = 2;
  sh.unlockNext(app::Mode::Easy);
  // A fresh store has no such key, so its absence afterwards shows that nothing was written, not
  // even the unchanged count.
  EXPECT_FALSE(g.session().store().has("selectCnt"));
  sh.progress.difficultUnlocked = 8;
  sh.flow.lastDifficultPick = 8;
  sh.unlockNext(app::Mode::Difficult);
  EXPECT_FALSE(g.session().store().has("selectCnt1"));
}

TEST(Progress, UnlockReloadsTheStoredCountFirst) {
  // The stored count wins over the field: a stored 3 with a field of 1 and
  // level 1 completed leaves 3.
  Game g;
  app::Shell& sh = g.session().shell();
  // Working from the field alone would give 1 + 1 = 2 and lose a level that is already open.
  g.session().store().set("selectCnt", 3);
  sh.progress.easyUnlocked = 1;
  sh.flow.lastEasyPick = 1;
  sh.unlockNext(app::Mode::Easy);
  EXPECT_EQ(sh.progress.easyUnlocked, 3);
}

// End screen: totals, their formatting and the save.
struct TimeCase {
  int seconds;
  const char* shown;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.seconds << "s"; }

class EndScreenTime : public testing::TestWithParam<TimeCase> {};

TEST_P(EndScreenTime, ShowsMinutesAndSecondsWithLeadingZeros) {
  const TimeCase c = GetParam();
  Game g;
  g.toTitle();
  app::Shell& sh = g.session().shell();
  // The total is spread over the slots: the sum is what counts.
  sh.progress.playSeconds[7] = c.seconds / 2;
  // Taking the remainder by subtraction keeps the odd second: 75 splits into 37 and 38.
  sh.progress.playSeconds[0] = c.seconds - c.seconds / 2;
  // Arriving at this label is what computes the totals, so the slots must be filled before the
  // jump.
  sh.gotoAndStop("gameEnds");
  EXPECT_EQ(g.get("score_txt1:text"), std::string("\"") + c.shown + "\"");
  EXPECT_EQ(g.get("main.time_var"), std::to_string(c.seconds));
}

// Minutes are padded to two digits but never turned into hours: 3600 seconds read 60:00, and 6061
// seconds are 101 minutes and 1 second, shown as 101:01.
INSTANTIATE_TEST_SUITE_P(Times, EndScreenTime,
                         testing::Values(TimeCase{0, "00:00"}, TimeCase{59, "00:59"},
                                         TimeCase{60, "01:00"}, TimeCase{75, "01:15"},
                                         TimeCase{3599, "59:59"}, TimeCase{3600, "60:00"},
                                         TimeCase{6000, "100:00"}, TimeCase{6061, "101:01"}));

TEST(EndScreen, TotalsAreWholeSumsSavedAndGrowOverTwoRuns) {
  Game g;
  g.toTitle();
  app::Shell& sh = g.session().shell();
  // Eight times 10.75 is 86, plus 0 to 7 makes 28, so 114. The fractions must be added before the
  // total is made whole: cutting each score first would give 108.
  for (int i = 0; i < 8; ++i) sh.progress.score[i] = 10.75 + i;  // 114 in all
  sh.progress.playSeconds[3] = 30;
  sh.gotoAndStop("gameEnds");
  EXPECT_EQ(g.get("main.tot"), "114");
  EXPECT_EQ(g.get("endscore_txt:text"), "\"114\"");
  EXPECT_EQ(g.get("main.stop_var"), "true");
  // No save is called in this test, and the stored 17.75 shows that only the displayed total is
  // whole while the slot keeps its fraction.
  EXPECT_EQ(g.session().store().get("levelScore7"), 17.75);  // saved on arrival
  EXPECT_EQ(g.session().store().get("tcount3"), 30);

  // Play again clears nothing: a second arrival adds the new play to the old.
  g.run("click playagain_btn");
  sh.progress.score[2] += 100;
  // 30 + 45 = 75 seconds, hence 01:15 below. The two parts are kept as padded text, which is why
  // they compare with quotes while the total does not.
  sh.progress.playSeconds[3] += 45;
  sh.gotoAndStop("gameEnds");
  EXPECT_EQ(g.get("endscore_txt:text"), "\"214\"");
  EXPECT_EQ(g.get("score_txt1:text"), "\"01:15\"");
  EXPECT_EQ(g.get("main.min1"), "\"01\"");
  EXPECT_EQ(g.get("main.sec1"), "\"15\"");
}

}  // namespace
