// The desktop side of system.h: SDL starts the desktop's opener directly (no
// shell, so the address is never parsed as a command) and holds the screen saver off.
#include <SDL.h>

#include "platform/services/system.h"

namespace platform {

bool openExternally(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

void keepScreenAwake() { SDL_DisableScreenSaver(); }

}  // namespace platform
