#include "platform/host/assets.h"

#include <SDL.h>

#include <cstdlib>

#include "settings.h"

namespace platform {

AssetPaths findAssets() {
  namespace fs = std::filesystem;
  fs::path root;
  if (const char* v = std::getenv(kAssetsVariable); v && *v) {
    root = v;
  } else if (char* base = SDL_GetBasePath()) {  // the executable's folder
    root = (fs::path(base) / std::string(settings::kAssetsFromBinary)).lexically_normal();
    SDL_free(base);
  } else {
    return {};  // nowhere to look: the renderer says that it has no art
  }
  return {root, root / "art", root / "fonts", root / "icon.svg"};
}

}  // namespace platform
