/* The floor: the least an SDL2 program pays to keep one static W x H picture
   on screen, presenting it HZ times a second (0: at each event only). */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const int w = argc > 1 ? atoi(argv[1]) : 1280, h = argc > 2 ? atoi(argv[2]) : 800;
  const int hz = argc > 3 ? atoi(argv[3]) : 30;
  if (w <= 0 || h <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : NULL;
  SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h) : NULL;
  Uint32* px = t ? SDL_malloc(sizeof(Uint32) * w * h) : NULL;
  if (!px) return 1;
  for (int i = 0; i < w * h; ++i) px[i] = 0xFF000080u | (Uint32)(i % w * 255 / w) << 16 | (Uint32)(i / w * 255 / h) << 8;
  SDL_UpdateTexture(t, NULL, px, w * (int)sizeof(Uint32));
  SDL_free(px);
  const Uint64 start = SDL_GetTicks64();
  for (Uint64 k = 1;; ++k) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) if (e.type == SDL_QUIT) return 0;
    SDL_RenderCopy(r, t, NULL, NULL);
    SDL_RenderPresent(r);
    if (hz <= 0 && (!SDL_WaitEvent(&e) || e.type == SDL_QUIT)) return 0;
    const Uint64 due = start + k * 1000 / (hz > 0 ? hz : 1), now = SDL_GetTicks64();
    if (hz > 0 && due > now) SDL_Delay((Uint32)(due - now));
  }
}
