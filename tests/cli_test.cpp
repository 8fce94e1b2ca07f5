// The game binary as other tools see it: options, exit statuses, and the
// scripted console's output lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>
#include <string>

#include "child_process.h"
#include "platform/store/store.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs `binary` with `args` (already shell-quoted where needed) and `input` on
// standard input, after the shell words `before` (a cd, an env); collects both
// output streams.
Outcome run(const std::string& binary, const std::string& args, const std::string& input = "",
            const std::string& before = "") {
  static std::mt19937_64 gen{std::random_device{}()};
  fs::path dir = fs::temp_directory_path() / ("sk-cli-" + std::to_string(gen()));
  fs::create_directories(dir);
  {
    std::ofstream(dir / "in") << input;
  }
  std::string cmd = before + " " + binary + " " + args + " <" + (dir / "in").string() + " >" +
                    (dir / "out").string() + " 2>" + (dir / "err").string();
  Outcome r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  r.out = slurp(dir / "out");
  r.err = slurp(dir / "err");
  fs::remove_all(dir);
  return r;
}

// The game itself.
Outcome game(const std::string& args, const std::string& input = "",
             const std::string& before = "") {
  return run(SK_GAME_BINARY, args, input, before);
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(Options, HelpListsTheOptionsKeysDataDirectoryAndExitStatuses) {
  Outcome r = game("--help", "", "env XDG_DATA_HOME=/sk-help/data");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage:", 0), 0u) << r.out;
  for (const char* o : {"--window", "--data-dir", "--seed", "--script", "--version", "--help",
                        "F11", "Alt+Enter", "Esc", "Ctrl+Q",
                        "/sk-help/data/StolenKissesStudio/stolen-kisses", "exit status", "  2 ",
                        "  3 ", "129", "130", "143"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
  Outcome given = game("--data-dir /sk-help/mine --help");
  EXPECT_NE(given.out.find("/sk-help/mine"), std::string::npos) << given.out;
  EXPECT_FALSE(fs::exists("/sk-help"));  // nothing is made for the help
}

TEST(Options, VersionPrintsTheVersion) {
  Outcome r = game("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "stolen-kisses " SK_VERSION "\n");
}

// Every program the build makes reads its options: --help prints its usage,
// an unknown option or a wrong count of words is refused with status 2, and
// none of them is taken for a file or folder name (nothing is made).
TEST(Options, EveryProgramRefusesWhatItDoesNotKnow) {
  struct Case {
    const char* binary;
    const char* args;
    int status;
    const char* says;  // on stdout for status 0, else on stderr
  };
  for (const Case& c : {
           Case{SK_GAME_BINARY, "--nope", 2, "unknown option '--nope'"},
           Case{SK_SCREENS_BINARY, "--help", 0, "usage: sk-screens [OUT_DIR]"},
           Case{SK_SCREENS_BINARY, "-h", 0, "usage: sk-screens"},
           Case{SK_SCREENS_BINARY, "--out pictures", 2, "unknown option '--out'"},
           Case{SK_SCREENS_BINARY, "one two", 2, "too many arguments"},
           Case{SK_ICONS_BINARY, "--help", 0, "usage: sk-icons ICON.svg OUT_DIR NAME SIZE..."},
           Case{SK_ICONS_BINARY, "--size 16 icon.svg out name 16", 2, "unknown option '--size'"},
           Case{SK_ICONS_BINARY, "icon.svg out", 2, "too few arguments"},
           Case{SK_BALANCE_BINARY, "--help", 0, "usage: sk-balance report"},
           Case{SK_BALANCE_BINARY, "tune", 2, "usage: sk-balance report"},
           Case{SK_BALANCE_BINARY, "report --seeds x", 2, "N a whole number"},
           Case{SK_BALANCE_BINARY, "report --seeds 2.5", 2, "N a whole number"},
           Case{SK_BALANCE_BINARY, "report --attempts 0", 2, "K from 1"},
           Case{SK_BALANCE_BINARY, "report --out", 2, "sk-balance report"},
           Case{SK_BALANCE_BINARY, "soak --minutes abc", 2, "M minutes"},
           Case{SK_BALANCE_BINARY, "speed --skill fast", 2, "fast"},
           Case{SK_STORE_WRITER, "--help", 0, "usage: store_writer DIR"},
           Case{SK_STORE_WRITER, "-v store", 2, "unknown option '-v'"},
       }) {
    SCOPED_TRACE(std::string(c.binary) + " " + c.args);
    const fs::path cwd = fs::temp_directory_path() / ("sk-cli-args-" + std::to_string(getpid()));
    fs::remove_all(cwd);
    fs::create_directories(cwd);
    // (A program that took a word for a folder would go on to work in it.)
    const Outcome r = run(c.binary, c.args, "", "cd " + cwd.string() + " && timeout 20");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(fs::is_empty(cwd)) << "something was made in the folder it ran in";
    fs::remove_all(cwd);
  }
}

// Without a display the game says so in one line that names --script, and
// ends at once with status 2 instead of running where nobody can see it.
struct NoDisplayCase {
  const char* what;
  const char* display;  // DISPLAY's value, or none
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.what; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, OneLineNamingScriptAndStatusTwoWithinASecond) {
  const fs::path home = fs::temp_directory_path() / ("sk-cli-nodisplay-" + std::to_string(getpid()));
  const auto start = std::chrono::steady_clock::now();
  const char* display = GetParam().display;
  Outcome r = game("--window 800x600", "",
                   "unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME; HOME=" + home.string() +
                       (display ? std::string(" DISPLAY=") + display : std::string()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--script"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_LT(seconds, 1.0);
  EXPECT_FALSE(fs::exists(home));  // no data directory made for a game that never ran
}

INSTANTIATE_TEST_SUITE_P(Table, NoDisplay,
                         testing::Values(NoDisplayCase{"no display variable", nullptr},
                                         NoDisplayCase{"a display nobody serves", ":9931"},
                                         NoDisplayCase{"an empty display variable", ""}));

// An unwritable default data directory: one line naming where progress could
// not be kept, the game plays on, and nothing is written where it was started.
struct HomeCase {
  const char* what;
  const char* env;       // below the blocked base: B is replaced by it
  const char* expected;  // the data directory the message names
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.what; }

class UnwritableHome : public testing::TestWithParam<HomeCase> {};

TEST_P(UnwritableHome, SaysSoOnceAndWritesNothingIntoTheCurrentDirectory) {
  const fs::path base = fs::temp_directory_path() / ("sk-cli-home-" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "cwd");
  std::ofstream(base / "blocked") << "a file, so nothing can be made below it";
  auto fill = [&](std::string s) {
    for (std::size_t at; (at = s.find('B')) != std::string::npos;)
      s.replace(at, 1, (base / "blocked").string());
    return s;
  };
  Outcome r = game("--script -", "wait 4400\nget main:label\n",
                   "cd " + (base / "cwd").string() + " && env -u XDG_DATA_HOME " +
                       fill(GetParam().env));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"main:label\":\"start\"}\n");
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find("cannot be saved in " + fill(GetParam().expected)), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("this session"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(base / "cwd"));
  fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableHome,
    testing::Values(
        HomeCase{"read-only home", "HOME=B/home",
                 "B/home/.local/share/StolenKissesStudio/stolen-kisses"},
        HomeCase{"unwritable XDG data home", "HOME=B/home XDG_DATA_HOME=B/xdg",
                 "B/xdg/StolenKissesStudio/stolen-kisses"},
        HomeCase{"relative XDG data home is not used", "HOME=B/home XDG_DATA_HOME=data",
                 "B/home/.local/share/StolenKissesStudio/stolen-kisses"}));

struct BadCase {
  const char* args;
  const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.args; }

class BadOptions : public testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, OneLineErrorAndStatusTwo) {
  Outcome r = game(GetParam().args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    testing::Values(BadCase{"--frobnicate", "--frobnicate"}, BadCase{"--window", "--window"},
                    BadCase{"--window 800", "800"}, BadCase{"--window 0x600", "0x600"},
                    BadCase{"--window 800x-5", "800x-5"}, BadCase{"--window axb", "axb"},
                    BadCase{"--seed", "--seed"}, BadCase{"--seed -3", "-3"},
                    BadCase{"--seed 12abc", "12abc"}, BadCase{"--data-dir", "--data-dir"},
                    BadCase{"--script", "--script"}, BadCase{"extra", "extra"},
                    BadCase{"--record", "--record"}, BadCase{"--monkey x", "'x'"},
                    BadCase{"--monkey 3:0", "'3:0'"}, BadCase{"--monkey 3:4:5", "'3:4:5'"},
                    BadCase{"--monkey-fast", "--monkey-fast"},
                    BadCase{"--autoplay --script -", "--autoplay"},
                    BadCase{"--monkey 3 --script -", "--monkey plays"},
                    BadCase{"--monkey-fast 3:9 --script -", "--monkey-fast plays"},
                    BadCase{"--autoplay --monkey 3", "choose one"},
                    BadCase{"--autoplay-speed 0", "'0'"}, BadCase{"--autoplay-speed 51", "51"},
                    BadCase{"--autoplay-skill fast", "fast"},
                    BadCase{"--autoplay-levels 9", "'9'"}));

TEST(Console, ScriptFromStandardInputPrintsOneJsonLinePerQuery) {
  fs::path data = fs::temp_directory_path() / "sk-cli-data-stdin";
  fs::remove_all(data);
  Outcome r = game("--script - --seed 4 --data-dir " + data.string(),
               "# a comment\n\nwait 4400\nget main:label main.selectCnt clock:ticks\n"
               "click play_btn\nget main:label\nquit\nget main:label\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"main:label\":\"start\",\"main.selectCnt\":1,\"clock:ticks\":132}\n"
            "{\"main:label\":\"Mode_page\"}\n");
  fs::remove_all(data);
}

TEST(Console, ErrorsArePrintedAsJsonTheScriptGoesOnAndTheStatusIsOne) {
  fs::path data = fs::temp_directory_path() / "sk-cli-data-errors";
  fs::remove_all(data);
  fs::path script = fs::temp_directory_path() / "sk-cli-errors.script";
  std::ofstream(script) << "frobnicate\nget main.noSuchField\nclick no_such_item\nwait x\n"
                           "wait 4400\nget main:frame\n";
  Outcome r = game("--data-dir " + data.string() + " --script " + script.string());
  EXPECT_EQ(r.status, 1);
  std::istringstream out(r.out);
  std::vector<std::string> l;
  for (std::string s; std::getline(out, s);) l.push_back(s);
  ASSERT_EQ(l.size(), 6u) << r.out;
  EXPECT_EQ(l[1], "{\"main.noSuchField\":null}");  // an unknown name: null, then an error
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(l[i].rfind("{\"error\":", 0), 0u) << l[i];
  EXPECT_EQ(l[5], "{\"main:frame\":3}");  // the script went on
  fs::remove_all(data);
  fs::remove(script);
}

// A script whose first line is 320 MiB of NUL bytes (a sparse file: no disk
// space) is refused with one error line and goes on after it, and the game
// never holds that line: its peak memory stays at half the line's size (the
// game itself takes about 25 MB, 75 MB under ASan).
TEST(Console, AHugeLineIsRefusedInBoundedMemory) {
  fs::path dir = fs::temp_directory_path() / ("sk-cli-long-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "long.script";
  std::ofstream(script).close();
  fs::resize_file(script, std::uintmax_t{320} << 20);
  std::ofstream(script, std::ios::app) << "\nget clock:ms\n";
  Outcome r = game("--data-dir " + (dir / "data").string() + " --script " + script.string());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "{\"error\":\"line too long: a script line has at most 65536 bytes\"}\n"
            "{\"clock:ms\":0}\n");
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss, 160 * 1024) << "peak KiB";
  fs::remove_all(dir);
}

// The README's worked example is a real script: run as the README says, with
// any seed, it prints the lines the README shows below it.
TEST(Console, TheReadmesWorkedExamplePrintsWhatItShows) {
  std::ifstream f(SK_README);
  const std::string readme(std::istreambuf_iterator<char>(f), {});
  const std::size_t at = readme.find("```sh\n# level1-stage1.sk");
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = readme.find('\n', at) + 1, to = readme.find("```", from);
  const std::size_t json = readme.find("```json\n", to);
  ASSERT_NE(json, std::string::npos);
  const std::size_t shownFrom = json + 8, shownTo = readme.find("```", shownFrom);
  const std::string script = readme.substr(from, to - from);
  const std::string shown = readme.substr(shownFrom, shownTo - shownFrom);
  ASSERT_GE(lines(shown), 4);
  fs::path dir = fs::temp_directory_path() / ("sk-cli-example-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "level1-stage1.sk") << script;
  for (const char* seed : {"1", "2"}) {
    fs::remove_all(dir / "data");
    Outcome r = game("--seed " + std::string(seed) + " --script " + (dir / "level1-stage1.sk").string() +
                     " --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, shown) << "seed " << seed;
  }
  fs::remove_all(dir);
}

TEST(Console, AMissingScriptFileIsAnError) {
  Outcome r = game("--script /nonexistent/sk.script");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("/nonexistent/sk.script"), std::string::npos);
}

TEST(Console, AScriptThatIsADirectoryIsRefused) {
  fs::path dir = fs::temp_directory_path() / "sk-cli-script-dir";
  fs::create_directories(dir);
  Outcome r = game("--script " + dir.string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.out), 1) << r.out;
  EXPECT_EQ(r.out.rfind("{\"error\":", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("directory"), std::string::npos) << r.out;
  fs::remove_all(dir);
}

// A script run's --record writes what it did as a script that replays it
// (here on another data directory and seed) to the digest printed at its end;
// the record is never written over the progress.
TEST(Record, AScriptRunReplaysToTheDigestItEndsWith) {
  const fs::path dir = fs::temp_directory_path() / ("sk-cli-record-" + std::to_string(getpid()));
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string rec = (dir / "run.rec").string();
  Outcome first =
      game("--script - --seed 5 --data-dir " + (dir / "a").string() + " --record " + rec,
           "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 6000\npress char_mc\n"
           "wait 2000\nrelease\nget level.loaderFrame\n");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(lines(first.out), 2) << first.out;  // the get, and the digest
  const std::string digest = first.out.substr(first.out.find('\n') + 1);
  EXPECT_EQ(digest.rfind("{\"digest\":\"", 0), 0u) << digest;
  Outcome replay = game("--script " + rec + " --seed 6 --data-dir " + (dir / "b").string());
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  EXPECT_EQ(replay.out, digest);

  Outcome over = game("--script - --data-dir " + (dir / "a").string() + " --record " +
                          (dir / "a" / "levels.db").string(),
                      "wait 10\n");
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("would overwrite the progress file"), std::string::npos) << over.err;
  fs::remove_all(dir);
}

// A signal while the script waits for its next line (a tool keeps the pipe
// open): the lines run so far have printed, the session saves as it closes,
// and the status says which signal ended it (128 + its number), not that the
// script ran to its end.
class ScriptEnd : public testing::TestWithParam<int> {};

TEST_P(ScriptEnd, ASignalWhileTheScriptWaitsSavesAndSaysWhichSignal) {
  const int sig = GetParam();
  const fs::path base = fs::temp_directory_path() / ("sk-cli-end-" + std::to_string(getpid()) +
                                                     "-" + std::to_string(sig));
  fs::remove_all(base);
  fs::create_directories(base);
  testing_child::Child game(
      {SK_GAME_BINARY, "--script", "-", "--data-dir", (base / "data").string()},
      testing_child::environmentWithout({"LSAN_OPTIONS"}, {"SDL_AUDIODRIVER=dummy"}),
      base / "out", base / "err");
  ASSERT_TRUE(game.started());
  game.write("wait 4400\nget main:label\n");
  ASSERT_TRUE(testing_child::waitFor(
      [&] { return testing_child::slurp(base / "out").find('\n') != std::string::npos; }, 60))
      << testing_child::slurp(base / "err");
  game.signal(sig);
  const std::optional<testing_child::Ended> end = game.wait(30);
  ASSERT_TRUE(end.has_value()) << "the script did not end";
  EXPECT_EQ(end->signal, 0) << *end;
  EXPECT_EQ(end->status, 128 + sig) << *end << "\n" << testing_child::slurp(base / "err");
  EXPECT_EQ(testing_child::slurp(base / "out"), "{\"main:label\":\"start\"}\n");
  std::ostringstream diag;
  auto store = platform::Store::open(base / "data", "levels", diag);
  EXPECT_TRUE(store->has("levelScore") && store->has("tcount")) << "nothing was saved";
  fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Signals, ScriptEnd, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM  ? "TERM"
                                              : i.param == SIGINT ? "INT"
                                                                  : "HUP");
                         });

TEST(Console, SameSeedSameGame) {
  const std::string script =
      "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 3000\n"
      "get level.ranarr level.genArray clock:ms\nlog\n";
  fs::path data = fs::temp_directory_path() / "sk-cli-seed";
  fs::remove_all(data);
  Outcome a = game("--seed 77 --data-dir " + data.string() + " --script -", script);
  fs::remove_all(data);
  Outcome b = game("--seed 77 --data-dir " + data.string() + " --script -", script);
  fs::remove_all(data);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
}

// The installed game: everything under a prefix, found from the executable
// even after the prefix is moved, and drawing its art (a screenshot that is a
// picture, not a blank); the desktop files pass their validators when the
// machine has them.
int distinctColours(const fs::path& png) {
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return -1;
  std::set<Uint32> colours;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    colours.insert(row, row + s->w);
  }
  SDL_FreeSurface(s);
  return static_cast<int>(colours.size());
}

bool onPath(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Install, InstalledGameFindsItsArtAfterThePrefixMoves) {
  const fs::path base = fs::temp_directory_path() / ("sk-install-" + std::to_string(getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "cwd");
  const std::string install = std::string(SK_CMAKE_COMMAND) + " --install " SK_BUILD_DIR
                              " --prefix " + (base / "first").string() + " >" +
                              (base / "install.log").string() + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << "cmake --install failed";
  fs::rename(base / "first", base / "moved");
  const fs::path prefix = base / "moved";
  const std::string id = SK_APP_ID;
  for (const fs::path& f :
       {fs::path("bin/stolen-kisses"), fs::path("share/stolen-kisses/art/ui_btn_play.svg"),
        fs::path("share/stolen-kisses/fonts/Lobster.otf"),
        fs::path("share/stolen-kisses/fonts/LICENSE.lobster"),
        fs::path("share/stolen-kisses/icon.svg"),
        fs::path("share/applications/" + id + ".desktop"),
        fs::path("share/metainfo/" + id + ".metainfo.xml"),
        fs::path("share/icons/hicolor/scalable/apps/" + id + ".svg")})
    EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
  for (int n : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(n);
    const fs::path png = prefix / "share/icons/hicolor" / (side + "x" + side) / "apps" / (id + ".png");
    SDL_Surface* icon = IMG_Load(png.c_str());
    ASSERT_NE(icon, nullptr) << png;
    EXPECT_EQ(icon->w, n);
    EXPECT_EQ(icon->h, n);
    SDL_FreeSurface(icon);
  }

  // The title screen, from the moved prefix, started elsewhere; then the same
  // with the art pointed at an empty folder, which must look different.
  auto shoot = [&](const std::string& name, const std::string& env) {
    const fs::path shot = base / (name + ".png");
    const std::string cmd = "cd " + (base / "cwd").string() + " && env -u STOLEN_KISSES_ASSETS " +
                            env + " HOME=" + (base / "home").string() +
                            " SDL_AUDIODRIVER=dummy " + (prefix / "bin/stolen-kisses").string() +
                            " --script - >/dev/null 2>" + (base / (name + ".err")).string() +
                            " <<'EOF'\nwait 4400\nscreenshot " + shot.string() + "\nEOF";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return distinctColours(shot);
  };
  const int withArt = shoot("installed", "");
  fs::create_directories(base / "empty");
  const int withoutArt = shoot("no-art", "STOLEN_KISSES_ASSETS=" + (base / "empty").string());
  EXPECT_GT(withArt, 1000) << "the installed game drew no art";
  EXPECT_LT(withoutArt, withArt / 10) << "the art override was not used";
  EXPECT_TRUE(fs::is_empty(base / "cwd"));

  if (onPath("desktop-file-validate")) {
    const fs::path desktop = prefix / "share/applications" / (id + ".desktop");
    EXPECT_EQ(std::system(("desktop-file-validate " + desktop.string()).c_str()), 0);
  }
  if (onPath("appstreamcli")) {
    const fs::path meta = prefix / "share/metainfo" / (id + ".metainfo.xml");
    EXPECT_EQ(std::system(("appstreamcli validate --no-net " + meta.string()).c_str()), 0);
  }
  fs::remove_all(base);
}

// What a shell command prints (both streams).
std::string outputOf(const std::string& cmd) {
  static std::mt19937_64 gen{std::random_device{}()};
  const fs::path out = fs::temp_directory_path() / ("sk-cli-out-" + std::to_string(gen()));
  const int status = std::system((cmd + " >" + out.string() + " 2>&1").c_str());
  std::string text = testing_child::slurp(out);
  fs::remove(out);
  return status == 0 ? text : text + "\n(" + cmd + ": status " + std::to_string(status) + ")";
}

// Whether an ELF file keeps its symbol table or debugging sections.
bool unstripped(const fs::path& elf) {
  const std::string sections = outputOf("readelf -SW " + elf.string());
  return sections.find(" .symtab ") != std::string::npos ||
         sections.find(" .debug_info ") != std::string::npos;
}

TEST(Install, TheInstalledBinaryIsStripped) {
  if (!onPath("readelf")) GTEST_SKIP() << "no readelf (binutils)";
  const fs::path base = fs::temp_directory_path() / ("sk-strip-" + std::to_string(getpid()));
  fs::remove_all(base);
  ASSERT_EQ(std::system((std::string(SK_CMAKE_COMMAND) + " --install " SK_BUILD_DIR " --prefix " +
                         base.string() + " >/dev/null 2>&1").c_str()),
            0);
  const fs::path installed = base / "bin/stolen-kisses";
  ASSERT_TRUE(fs::is_regular_file(installed));
  EXPECT_FALSE(unstripped(installed));
  EXPECT_LT(fs::file_size(installed), fs::file_size(SK_GAME_BINARY));
  fs::remove_all(base);
}

// The Debian package, made by cpack into a folder of the test's own.
class DebianPackage : public testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("dpkg-deb") || !onPath("dpkg-shlibdeps")) GTEST_SKIP() << "no dpkg tools";
    base_ = fs::temp_directory_path() / ("sk-deb-" + std::to_string(getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    const std::string log = " >" + (base_ / "cpack.log").string() + " 2>&1";
    ASSERT_EQ(std::system((std::string(SK_CPACK_COMMAND) + " -G DEB --config " SK_BUILD_DIR
                           "/CPackConfig.cmake -B " + base_.string() + log).c_str()),
              0)
        << "cpack failed: " << testing_child::slurp(base_ / "cpack.log");
    for (const auto& e : fs::directory_iterator(base_))
      if (e.path().extension() == ".deb") deb_ = e.path();
    ASSERT_FALSE(deb_.empty());
  }
  void TearDown() override {
    if (!base_.empty()) fs::remove_all(base_);
  }
  fs::path base_, deb_;
};

// The game's files under /usr (the game itself in /usr/games), the copyright
// and changelog, its libraries declared.
TEST_F(DebianPackage, HoldsTheGameItsCopyrightAndDeclaresItsLibraries) {
  const std::string depends = outputOf("dpkg-deb -f " + deb_.string() + " Depends");
  for (const char* lib : {"libsdl2-2.0-0", "libsdl2-ttf-2.0-0",
                          "libsdl2-image-2.0-0", "librsvg2-2", "libcairo2", "libsqlite3-0"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " not in: " << depends;
  EXPECT_EQ(outputOf("dpkg-deb -f " + deb_.string() + " Section"), "games\n");
  const std::string files = outputOf("dpkg-deb -c " + deb_.string());
  const std::string id = SK_APP_ID;
  for (const std::string& f : std::vector<std::string>{
           "./usr/games/stolen-kisses", "./usr/share/stolen-kisses/art/ui_btn_play.svg",
           "./usr/share/stolen-kisses/fonts/Lobster.otf",
           "./usr/share/applications/" + id + ".desktop",
           "./usr/share/metainfo/" + id + ".metainfo.xml",
           "./usr/share/icons/hicolor/256x256/apps/" + id + ".png",
           "./usr/share/doc/stolen-kisses/copyright",
           "./usr/share/doc/stolen-kisses/changelog.gz"})
    EXPECT_NE(files.find(f + "\n"), std::string::npos) << f;
  // The installed game finds its files from /usr/games as from bin/.
  const fs::path root = base_ / "root";
  ASSERT_EQ(std::system(("dpkg-deb -x " + deb_.string() + " " + root.string()).c_str()), 0);
  const std::string shot = (base_ / "title.png").string();
  EXPECT_EQ(std::system(("env -u STOLEN_KISSES_ASSETS HOME=" + (base_ / "home").string() +
                         " SDL_AUDIODRIVER=dummy " + (root / "usr/games/stolen-kisses").string() +
                         " --script - >/dev/null 2>&1 <<'EOF'\nwait 4400\nscreenshot " + shot +
                         "\nEOF").c_str()),
            0);
  EXPECT_GT(distinctColours(shot), 1000) << "the packaged game drew no art";
}

// Built with the distribution's hardening: a position-independent executable,
// full RELRO (read-only relocations, bound at start), the stack protector and
// the checked (fortified) C library calls; stripped.
TEST_F(DebianPackage, TheGameIsHardenedAndStripped) {
#ifndef SK_HARDENED
  GTEST_SKIP() << "this build has no hardening flags (the sanitizer build, or SK_HARDEN=OFF)";
#endif
  if (!onPath("readelf")) GTEST_SKIP() << "no readelf (binutils)";
  const fs::path root = base_ / "root";
  ASSERT_EQ(std::system(("dpkg-deb -x " + deb_.string() + " " + root.string()).c_str()), 0);
  const fs::path game = root / "usr/games/stolen-kisses";
  const std::string header = outputOf("readelf -hW " + game.string());
  const std::string segments = outputOf("readelf -lW " + game.string());
  const std::string dynamic = outputOf("readelf -dW " + game.string());
  const std::string symbols = outputOf("readelf --dyn-syms -W " + game.string());
  EXPECT_NE(header.find("DYN ("), std::string::npos) << "not position-independent:\n" << header;
  EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
  EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << "no RELRO:\n" << segments;
  EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << "not bound at start:\n" << dynamic;
  EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << "no stack protector";
  EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "no fortified calls";
  EXPECT_FALSE(unstripped(game));
}

// Debian's own checker finds no error in the package.
TEST_F(DebianPackage, PassesLintianWithoutErrors) {
  if (!onPath("lintian"))
    GTEST_SKIP() << "lintian is not installed (tools/setup.sh installs it where it can)";
  const std::string report =
      outputOf("lintian --fail-on error --tag-display-limit 0 " + deb_.string());
  EXPECT_EQ(report.find("E: "), std::string::npos) << report;
  EXPECT_EQ(report.find("(lintian"), std::string::npos) << report;  // its status was 0
}

}  // namespace
