// The game binary as other tools see it: options, exit statuses, and the
// scripted console's output lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>
#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the game with `args` (already shell-quoted where needed) and `input` on
// standard input; collects both output streams.
Outcome game(const std::string& args, const std::string& input = "") {
  static std::mt19937_64 gen{std::random_device{}()};
  fs::path dir = fs::temp_directory_path() / ("sk-cli-" + std::to_string(gen()));
  fs::create_directories(dir);
  {
    std::ofstream(dir / "in") << input;
  }
  std::string cmd = std::string(SK_GAME_BINARY) + " " + args + " <" + (dir / "in").string() +
                    " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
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

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(Options, HelpListsTheOptionsAndSucceeds) {
  Outcome r = game("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage:", 0), 0u) << r.out;
  for (const char* o : {"--window", "--data-dir", "--seed", "--script", "--help"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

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
                    BadCase{"--script", "--script"}, BadCase{"extra", "extra"}));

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

TEST(Console, SameSeedSameGame) {
  const std::string script = "wait 4400\nclick play_btn\nclick easy\nclick leve1\nwait 3000\n"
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

}  // namespace
