// The copies of the tune mixed into one device buffer, on the audio thread.
//
// A copy plays the loop from a frame `from` to the loop's end, then again
// from `from`, `passesLeft` times in all (a copy started later in the tune
// repeats the part it started in, sample-accurately, as a page's copy does).
// The copies are added in the order they were started, each sum held to the
// 16-bit range as it is made, at full volume: the samples of SDL's own
// per-channel mix (SDL_MixAudioFormat at its maximum volume over silence),
// so that the tune sounds as it did through a mixing library, and one copy
// is a plain copy of the loop's samples. Pure code, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::tune {

struct Copy {
  std::size_t from = 0;  // first frame of each pass (frames into the loop)
  std::size_t at = 0;    // next frame to play (from <= at < the loop's frames)
  long long passesLeft = 1;  // passes to play, the one under way included; < 0: for ever
};

// Fills `out` (interleaved, `channels` per frame, a whole number of frames)
// with the copies of `loop` (the same layout) played on from where they are,
// and advances them; copies that end are removed (in order). Silence when
// there are none.
void mixCopies(std::span<const std::int16_t> loop, int channels, std::vector<Copy>& copies,
               std::span<std::int16_t> out);

}  // namespace platform::tune
