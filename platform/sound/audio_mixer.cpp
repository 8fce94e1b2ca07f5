// The desktop's sound output (platform/sound/audio_output.h): SDL2's audio
// device and a mixer of our own, with the one built-in tune "bgSound".
//
// The device is opened once at start to learn its format (its rate and
// channels; 16-bit samples), and the tune is synthesised (platform/sound/tune.h)
// in that format on a worker thread, so start-up does not wait for it and no
// sample is ever converted or resampled; the first play() waits for whatever
// is left. With a cache file the worker reads the tune made by an earlier run
// instead (platform/sound/tune_cache.h). The device is open only while a copy
// plays: stopping all (the mute, the window in the background) closes it, so
// that nothing wakes while nothing is heard, and the next play() opens it
// again in the same format, which takes a millisecond or two (copies with a
// repeat count that end by themselves leave it open, writing silence, until
// the next stop: the game's tune never ends). Each copy is a
// position in the one buffer (platform/sound/tune_mix.h), mixed in SDL's
// callback on its audio thread.
//
// Without a device the default driver fails (often noisily); the device is
// then opened on SDL's dummy driver, which consumes audio silently, so the
// game behaves the same and says once that it is silent. The sound library's
// own error output (ALSA writes each step of a failed open to stderr) is
// silenced while a device is being opened, so that the one line of ours is
// all a player sees.
#include "platform/sound/audio_output.h"

#include <SDL.h>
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
#include <string>
#include <thread>
#include <vector>

#include "platform/services/system.h"
#include "platform/sound/tune.h"
#include "platform/sound/tune_cache.h"
#include "platform/sound/tune_mix.h"

namespace platform {

namespace {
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

// The device's period: 2048 frames, 46 ms at 44.1 kHz (43 ms at 48 kHz).
// Half the wake-ups of 1024 while the tune plays, and what the device holds
// when the tune stops (the mute: the copies go at once, the device closes)
// or a copy starts while another plays is at most one period on a sound
// server and two on ALSA's double buffer: heard within 100 ms.
constexpr Uint16 kPeriodFrames = 2048;

struct MixerOutput final : AudioOutput {
  bool subsystem = false;  // we initialised SDL's audio subsystem
  bool open = false;       // a device could be opened (possibly the dummy one): copies play
  bool audible_ = false;   // ... and it is a real output
  SDL_AudioSpec spec{};    // the device's format, found at the first open: the tune's own
  SDL_AudioDeviceID device = 0;  // the device while a copy plays (0: closed, no audio thread)
  std::thread closing;     // closes the device left silent (SDL waits out its buffers)

  std::future<std::vector<std::int16_t>> pending;  // the tune being synthesised
  std::vector<std::int16_t> pcm;                   // device layout, one loop
  std::size_t frames = 0;
  bool ready = false;
  // The copies that play, in the order they started; the audio thread's,
  // under the device's lock while the device is open.
  std::vector<tune::Copy> copies;

  static void fill(void* self, Uint8* stream, int len) {
    auto& o = *static_cast<MixerOutput*>(self);
    tune::mixCopies(o.pcm, o.spec.channels, o.copies,
                    {reinterpret_cast<std::int16_t*>(stream), std::size_t(len) / sizeof(std::int16_t)});
  }

  // Opens the device, paused, in `spec` when it is set (exactly: SDL converts
  // should the device have changed), else in the tune's format, letting the
  // device choose its rate and channels (the tune is then made for them).
  SDL_AudioDeviceID openDevice() {
    SDL_AudioSpec want{};
    const bool known = spec.freq > 0;
    if (known) {
      want = spec;
    } else {
      want.freq = tune::kDefaultRate;
      want.format = AUDIO_S16SYS;
      want.channels = tune::kChannels;
      want.samples = kPeriodFrames;
    }
    want.callback = &fill;
    want.userdata = this;
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID d = SDL_OpenAudioDevice(
        nullptr, 0, &want, &got,
        known ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (d == 0) return 0;
    if (!known) {
      if (got.format != AUDIO_S16SYS || got.channels < 1) {
        SDL_CloseAudioDevice(d);
        return 0;
      }
      spec = want;
      spec.freq = got.freq;
      spec.channels = got.channels;
    }
    return d;
  }

  bool initAndProbe() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem = true;
    const SDL_AudioDeviceID d = openDevice();
    if (d == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem = false;
      return false;
    }
    // Nothing plays yet: no device (and no audio thread) until a copy does.
    closeInBackground(d);
    return true;
  }

  void start(bool headless, const std::filesystem::path& tuneCache) {
    if (headless) return;
    [[maybe_unused]] const QuietAlsa quiet;  // (ALSA says nothing of its own)
    if (!initAndProbe()) {
      std::string why = SDL_GetError();
      // Next to no system lacks SDL's dummy driver: it keeps the copies (and
      // the game's timing of sounds) working without any output.
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      bool ok = initAndProbe();
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
      saySilent(why.c_str());
      if (!ok) return;
    }
    open = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string_view d = driver ? driver : "";
    audible_ = d != "dummy" && d != "disk";
    const int r = spec.freq, ch = spec.channels;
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
    frames = pcm.size() / static_cast<std::size_t>(spec.channels);
    ready = frames > 0;
  }

  // Closing waits for the audio thread's last period (and ALSA's drain): a
  // thread of its own does it, so that the game's thread never waits; the
  // next open waits for it instead.
  void closeInBackground(SDL_AudioDeviceID d) {
    awaitClosed();
    closing = std::thread([d] { SDL_CloseAudioDevice(d); });
  }
  void awaitClosed() {
    if (closing.joinable()) closing.join();
  }

  void play(double positionMs, int repeats) override {
    if (!open) return;
    awaitTune();
    if (!ready) return;
    double f = std::isfinite(positionMs) && positionMs > 0 ? positionMs * spec.freq / 1000.0 : 0.0;
    const auto from = static_cast<std::size_t>(std::llround(f)) % frames;
    // The largest repeat count means "for as long as the game runs".
    const long long passes = repeats == INT_MAX ? -1 : 1LL + std::max(0, repeats);
    if (device == 0) {
      awaitClosed();
      [[maybe_unused]] const QuietAlsa quiet;
      device = openDevice();
      if (device == 0) {  // the device went away: the copies go on, silently
        saySilent(SDL_GetError());
        audible_ = false;
      }
    }
    if (device) SDL_LockAudioDevice(device);
    copies.push_back({from, from, passes});
    if (device) {
      SDL_UnlockAudioDevice(device);
      SDL_PauseAudioDevice(device, 0);
    }
  }

  // Nothing is heard any more: the device closes (SDL's paused device would
  // go on waking its thread every period to write silence).
  void stopAll() override {
    if (!open) return;
    if (device) SDL_LockAudioDevice(device);
    copies.clear();
    if (device) {
      SDL_UnlockAudioDevice(device);
      closeInBackground(device);
      device = 0;
    }
  }
  bool audible() const override { return audible_; }
  bool mixing() const override { return open; }
  int channelsPlaying() const override {
    if (!open) return 0;
    if (device) SDL_LockAudioDevice(device);
    const int n = int(copies.size());
    if (device) SDL_UnlockAudioDevice(device);
    return n;
  }
  bool tuneMade() const override {
    if (ready || !pending.valid()) return true;
    using namespace std::chrono_literals;
    return pending.wait_for(0s) == std::future_status::ready;
  }
  void finishTune() override { awaitTune(); }

  ~MixerOutput() override {
    if (pending.valid()) pending.wait();
    awaitClosed();
    if (device) SDL_CloseAudioDevice(device);
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

}  // namespace

std::unique_ptr<AudioOutput> openAudioOutput(bool headless, const std::filesystem::path& tuneCache) {
  auto out = std::make_unique<MixerOutput>();
  out->start(headless, tuneCache);
  return out;
}

}  // namespace platform
