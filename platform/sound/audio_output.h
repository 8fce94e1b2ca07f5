// What makes the sound that Audio (platform/sound/audio.h) asks for: SDL2's
// audio device and our own mix on the desktop (audio_mixer.cpp), the
// browser's Web Audio in a page (audio_web.cpp). Audio keeps the requests'
// log and the copies' count; an output only plays the one tune, from a
// position with a repeat count, and stops it all.
#pragma once

#include <filesystem>
#include <memory>

namespace platform {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // A new copy of the tune from positionMs, repeated `repeats` more times
  // (INT_MAX: for as long as the game runs); it is made first if it is not.
  virtual void play(double positionMs, int repeats) = 0;
  virtual void stopAll() = 0;           // every copy that plays
  virtual bool audible() const = 0;     // a real output is open
  virtual bool mixing() const = 0;      // copies are played (perhaps silently)
  virtual int channelsPlaying() const = 0;  // copies sounding now
  virtual bool tuneMade() const = 0;    // the tune is made (or there is nothing to make)
  virtual void finishTune() = 0;        // makes the tune now if it is not made yet
};

// The build's output. headless: one that never opens a device. tuneCache: a
// file where the made tune is kept between runs (empty: none).
std::unique_ptr<AudioOutput> openAudioOutput(bool headless, const std::filesystem::path& tuneCache);

}  // namespace platform
