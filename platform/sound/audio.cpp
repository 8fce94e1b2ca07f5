// Sound through SDL2_mixer, with the one built-in tune "bgSound".
//
// The tune is synthesised (platform/sound/tune.h) at the device's own sample rate on
// a worker thread started as the device opens, so start-up does not wait for
// it; the first play() waits for whatever is left. With a cache file the
// worker reads the tune made by an earlier run instead (platform/sound/tune_cache.h). The mixer plays
// straight from that buffer (chunks that do not own their data): a start position other than 0 is a
// second chunk over the same samples from that frame on, and each copy loops sample-accurately on
// its own channel.
//
// Without a device the default driver fails (often noisily); the mixer is then
// opened on SDL's dummy driver, which consumes audio silently, so the game
// behaves the same and says once that it is silent. The sound library's own
// error output (ALSA writes each step of a failed open to stderr) is silenced
// while the device is being opened, so that the one line of ours is all a
// player sees. Mix_HaltChannel is never called after Mix_CloseAudio (the
// mixer crashes).
#include "platform/sound/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "platform/services/system.h"
#include "platform/sound/tune.h"
#include "platform/sound/tune_cache.h"

namespace platform {

namespace {
constexpr std::string_view kTuneName = "bgSound";
constexpr int kMixChannels = 16;
std::atomic<bool> g_saidSilent{false};

void saySilent(const char* why) {
  if (!g_saidSilent.exchange(true))
    std::fprintf(stderr, "audio: no sound device could be opened (%s); the game runs silently\n",
                 why && *why ? why : "unknown reason");
}

// While one lives, ALSA's error handler (process-wide) writes nothing. SDL
// loads the same libasound.so.2 when it tries ALSA; this keeps its own
// reference, so the library, and the handler in it, stays until the default
// handler is put back.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
class QuietAlsa {
 public:
  QuietAlsa() {
    lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&discard);
  }
  ~QuietAlsa() {
    if (setHandler_) setHandler_(nullptr);  // ALSA's default: stderr
    if (lib_) dlclose(lib_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  // snd_lib_error_handler_t
  using Handler = void (*)(const char* file, int line, const char* function, int err,
                           const char* fmt, ...);
  using SetHandler = int (*)(Handler);
  static void discard(const char*, int, const char*, int, const char*, ...) {}
  void* lib_ = nullptr;
  SetHandler setHandler_ = nullptr;
};
#else
struct QuietAlsa {};  // (no ALSA here)
#endif
}  // namespace

struct Audio::Impl {
  bool subsystem = false;  // we initialised SDL's audio subsystem
  bool open = false;       // the mixer has a device (possibly the dummy one)
  bool audible = false;    // ... and it is a real output
  int rate = 0, channels = 0;
  int mixChannels = 0;

  std::future<std::vector<std::int16_t>> pending;  // the tune being synthesised
  std::vector<std::int16_t> pcm;                   // device layout, one loop
  std::size_t frames = 0;
  bool ready = false;
  Mix_Chunk whole{};
  std::map<std::size_t, Mix_Chunk> fromOffset;  // views starting later in the loop

  bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem = true;
    if (Mix_OpenAudio(tune::kDefaultRate, AUDIO_S16SYS, 2, 1024) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem = false;
      return false;
    }
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem = false;
      return false;
    }
    return true;
  }

  void start(bool headless, const std::filesystem::path& tuneCache) {
    if (headless) return;
    [[maybe_unused]] const QuietAlsa quiet;  // (ALSA says nothing of its own)
    if (!openDevice()) {
      std::string why = SDL_GetError();
      // Next to no system lacks SDL's dummy driver: it keeps the mixer (and the
      // game's timing of sounds) working without any output.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      bool ok = openDevice();
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
      saySilent(why.c_str());
      if (!ok) return;
    }
    open = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string_view d = driver ? driver : "";
    audible = d != "dummy" && d != "disk";
    mixChannels = Mix_AllocateChannels(kMixChannels);
    const int r = rate, ch = channels;
    // Without worker threads the tune is made when finishTune() or the first
    // play asks for it.
    pending = std::async(kWorkerThreads ? std::launch::async : std::launch::deferred,
                         [r, ch, tuneCache] {
      tune::Pcm t = tune::cachedOrMade(tuneCache, r);
      if (ch == tune::kChannels) return std::move(t.samples);
      // Other layouts: mono gets the average, extra channels stay silent.
      std::vector<std::int16_t> out(t.frames() * static_cast<std::size_t>(ch), 0);
      for (std::size_t f = 0; f < t.frames(); ++f) {
        int l = t.samples[2 * f], rr = t.samples[2 * f + 1];
        std::int16_t* o = &out[f * static_cast<std::size_t>(ch)];
        if (ch == 1) {
          o[0] = static_cast<std::int16_t>((l + rr) / 2);
        } else {
          o[0] = static_cast<std::int16_t>(l);
          o[1] = static_cast<std::int16_t>(rr);
        }
      }
      return out;
    });
  }

  void awaitTune() {
    if (ready || !pending.valid()) return;
    pcm = pending.get();
    frames = pcm.size() / static_cast<std::size_t>(channels);
    whole.allocated = 0;  // the mixer must not free our buffer
    whole.abuf = reinterpret_cast<Uint8*>(pcm.data());
    whole.alen = static_cast<Uint32>(pcm.size() * sizeof(std::int16_t));
    whole.volume = MIX_MAX_VOLUME;
    ready = frames > 0;
  }

  Mix_Chunk* chunkFrom(double positionMs) {
    awaitTune();
    if (!ready) return nullptr;
    double f = std::isfinite(positionMs) && positionMs > 0 ? positionMs * rate / 1000.0 : 0.0;
    auto offset = static_cast<std::size_t>(std::llround(f)) % frames;
    if (offset == 0) return &whole;
    auto [it, fresh] = fromOffset.try_emplace(offset);
    if (fresh) {
      Mix_Chunk& c = it->second;
      std::size_t at = offset * static_cast<std::size_t>(channels);
      c.allocated = 0;
      c.abuf = reinterpret_cast<Uint8*>(pcm.data() + at);
      c.alen = static_cast<Uint32>((pcm.size() - at) * sizeof(std::int16_t));
      c.volume = MIX_MAX_VOLUME;
    }
    return &it->second;
  }

  void play(double positionMs, int repeats) {
    if (!open) return;
    Mix_Chunk* chunk = chunkFrom(positionMs);
    if (!chunk) return;
    // The largest repeat count means "for as long as the game runs".
    int loops = repeats == INT_MAX ? -1 : std::max(0, repeats);
    if (Mix_PlayChannel(-1, chunk, loops) < 0) {
      mixChannels = Mix_AllocateChannels(mixChannels * 2);  // all busy: add more
      Mix_PlayChannel(-1, chunk, loops);
    }
  }

  ~Impl() {
    if (pending.valid()) pending.wait();
    if (open) {
      Mix_HaltChannel(-1);  // before closing: never after
      Mix_CloseAudio();
    }
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

Audio::Audio(RequestLog& log, bool headless, std::filesystem::path tuneCache)
    : impl_(std::make_unique<Impl>()), log_(log) {
  impl_->start(headless, tuneCache);
}

Audio::~Audio() = default;

void Audio::play(std::string_view asset, double positionMs, int repeats) {
  if (asset != kTuneName) return;
  log_.add({"music-start",
            {{"asset", std::string(asset)}, {"position", positionMs}, {"repeats", double(repeats)}}});
  ++copies_;
  impl_->play(positionMs, repeats);
}

void Audio::stopAll() {
  log_.add({"sound-stop-all", {}});
  copies_ = 0;
  if (impl_->open) Mix_HaltChannel(-1);
}

bool Audio::audible() const { return impl_->audible; }

std::size_t Audio::bytesMade() const {
  if (impl_->ready || !impl_->pending.valid()) return assetBytes();
  using namespace std::chrono_literals;
  return impl_->pending.wait_for(0s) == std::future_status::ready ? assetBytes() : 0;
}
void Audio::finishTune() { impl_->awaitTune(); }
bool Audio::mixing() const { return impl_->open; }
int Audio::channelsPlaying() const { return impl_->open ? Mix_Playing(-1) : 0; }

std::size_t Audio::assetBytes() {
  return tune::loopFrames(tune::kDefaultRate) * tune::kChannels * sizeof(std::int16_t);
}

}  // namespace platform
