#include "main/session.h"

#include <SDL.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "art/art.h"
#include "art/screens.h"
#include "level/level.h"
#include "platform/services/system.h"
#include "settings.h"
#include "watchers/stage_watchers.h"

namespace game {

namespace {
std::vector<std::string> allowedAddresses() {
  std::vector<std::string> out{std::string(settings::kDeveloperUrl)};
  for (auto u : settings::kMoreGamesUrls) out.emplace_back(u);
  return out;
}
}  // namespace

Session::Session(const SessionOptions& o, std::ostream& diag)
    : runtime_(std::make_unique<rt::Runtime>()),
      // (A page keeps its files in memory: the tune is not kept there.)
      audio_(log_, o.headless,
             platform::kWorkerThreads ? o.dataDir / "tune.cache" : std::filesystem::path{}),
      store_(platform::Store::open(o.dataDir, kStoreName, diag)),
      browser_(log_, o.headless || !o.openLinks, allowedAddresses()) {
  runtime_->random().seed(o.seed ? *o.seed : std::random_device{}());
  ads_ = std::make_unique<platform::Ads>(*runtime_, log_, o.adAutoReadyMs);
  // The house adverts show the studio's other games: their buttons open its page.
  ads_->linkTo(browser_, std::string(settings::kDeveloperUrl));
  services_ = std::make_unique<app::Services>(
      app::Services{log_, audio_, browser_, *ads_, *store_, o.headless, [] { return 1.0; }});
  art::defineSymbols(runtime_->library());
  app::registerShellClasses(*runtime_, *services_);
  level::registerLevelClasses(*runtime_);
  watchers::install(*runtime_);
  shell_ = std::static_pointer_cast<app::Shell>(runtime_->create(screens::kSymbol));
  // The shell goes under the advert layer, which stays in front.
  runtime_->stage().addChildAt(shell_, 0);
}

Session::~Session() {
  save();
  // The display tree goes before the services its objects point at.
  shell_.reset();
  ads_.reset();
  runtime_.reset();
}

// The shell's scores and play times go into the record too: a stage's
// score or a level's last seconds counted since the last save step are kept.
void Session::save() {
  if (shell_) shell_->progress.save();
  if (store_) store_->flush();
}

std::filesystem::path defaultDataDir() {
  namespace fs = std::filesystem;
  // Only absolute locations: a relative one would put progress wherever the
  // game happens to be started.
  auto absolute = [](const char* v) { return v && *v == '/' ? fs::path(v) : fs::path(); };
  fs::path base = absolute(std::getenv("XDG_DATA_HOME"));
  if (base.empty()) {
    fs::path home = absolute(std::getenv("HOME"));
    if (home.empty())
      if (const passwd* pw = getpwuid(getuid())) home = absolute(pw->pw_dir);
    if (home.empty()) return {};
    base = home / ".local" / "share";
  }
  return base / kDataFolder;
}

}  // namespace game
