// The built-in background tune, synthesised at start-up instead of shipped as
// a file: a gentle 16-bar loop in C major at 105 beats per minute (about 36.6 s).
//
// Instruments: a marimba-like melody, a soft detuned pad, a round plucked bass
// and light percussion (soft kick, rim tick, shaker). Every note is rendered
// into one buffer whose length is exactly the loop (64 beats), and anything that
// rings past the end wraps around onto the start, so a repeating copy has no
// seam: the loop point is as smooth as any other moment of the tune.
//
// Units: sample rate in Hz, lengths in frames (one frame = one sample per
// channel), output 16-bit signed, interleaved stereo (left, right).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::tune {

inline constexpr int kDefaultRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr double kBeatsPerMinute = 105;
inline constexpr int kBeats = 64;  // 16 bars of 4/4

// Frames in one loop at `sampleRate` (at 44100 Hz a beat is exactly 25200 frames).
std::size_t loopFrames(int sampleRate);

struct Pcm {
  int sampleRate = kDefaultRate;
  std::vector<std::int16_t> samples;  // interleaved stereo, loopFrames(sampleRate) frames
  std::size_t frames() const { return samples.size() / kChannels; }
};

Pcm generate(int sampleRate = kDefaultRate);

}  // namespace platform::tune
