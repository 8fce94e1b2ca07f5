/*
 * Tells the runtime how to build the shell and its two companion clips on request; the factories
 * hold services by reference, so it must outlive them.
 */
#include "app/games_panel.h"
#include "app/preloader.h"
#include "app/shell.h"

namespace app {

void registerShellClasses(rt::Runtime& runtime, Services& services) {
  runtime.registerClass(std::string(screens::kSymbol),
                        [&services] { return std::make_shared<Shell>(services); });
  runtime.registerClass("PreloaderClass",
                        [&services] { return std::make_shared<Preloader>(services); });
  runtime.registerClass("hhyhhhncopy_449",
                        [&services] { return std::make_shared<GamesPanel>(services); });
}

}  // namespace app
