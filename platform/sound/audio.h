// Sound: the built-in tune "bgSound", played through SDL2's audio device on
// the desktop and through the browser's Web Audio in a page
// (platform/sound/audio_output.h).
//
// play() starts a new copy from a position with a repeat count; copies add up
// and play together. stopAll() is the only stop. Without an audio device (or in
// a headless run) nothing is heard, but copies are still counted and requests
// logged, and the game never fails for lack of sound.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/services/request_log.h"

namespace platform {

class AudioOutput;

class Audio {
 public:
  // headless: never opens a device. Otherwise tries the default device, then
  // runs silently (saying so once on stderr). tuneCache: a file where the
  // made tune is kept between runs (platform/sound/tune_cache.h); empty: none.
  Audio(RequestLog& log, bool headless, std::filesystem::path tuneCache = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Plays a built-in asset from positionMs, repeated `repeats` more times.
  // Unknown assets play nothing (and are not counted).
  void play(std::string_view asset, double positionMs, int repeats);
  void stopAll();
  int copies() const { return copies_; }  // copies started since the last stopAll
  bool audible() const;                   // a real output device is open
  bool mixing() const;                    // the mixer runs (perhaps on the silent driver)
  int channelsPlaying() const;            // mixer channels sounding now (0 when not mixing)

  // Bytes of the built-in sound data (for the loading share), and how many of
  // them are made so far: the tune is synthesised in the background while the
  // preloader runs (all of them at once when there is no mixer to feed).
  static std::size_t assetBytes();
  std::size_t bytesMade() const;
  // Makes the tune now if it is not made yet (a build without worker threads
  // calls this while the preloader runs, between frames).
  void finishTune();

 private:
  std::unique_ptr<AudioOutput> out_;  // what makes the sound
  RequestLog& log_;
  int copies_ = 0;
};

}  // namespace platform
