#include "platform/sound/tune_mix.h"

#include <algorithm>
#include <cstring>

namespace platform::tune {

namespace {

// Adds `n` samples of `src` to `dst`, each sum held to the 16-bit range.
void addClamped(std::int16_t* dst, const std::int16_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    dst[i] = static_cast<std::int16_t>(std::clamp(int(dst[i]) + int(src[i]), -32768, 32767));
}

}  // namespace

void mixCopies(std::span<const std::int16_t> loop, int channels, std::vector<Copy>& copies,
               std::span<std::int16_t> out) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t frames = ch > 0 ? loop.size() / ch : 0, outFrames = ch > 0 ? out.size() / ch : 0;
  std::fill(out.begin(), out.end(), std::int16_t{0});
  bool first = true;  // (over silence the first copy's samples are its own)
  std::size_t kept = 0;
  for (Copy c : copies) {
    std::size_t done = 0;
    while (done < outFrames && c.passesLeft != 0 && c.at < frames) {
      const std::size_t n = std::min(outFrames - done, frames - c.at);
      std::int16_t* dst = out.data() + done * ch;
      const std::int16_t* src = loop.data() + c.at * ch;
      if (first)
        std::memcpy(dst, src, n * ch * sizeof(std::int16_t));
      else
        addClamped(dst, src, n * ch);
      done += n;
      c.at += n;
      if (c.at == frames) {  // the end of a pass
        if (c.passesLeft > 0) --c.passesLeft;
        c.at = c.from;
      }
    }
    first = first && done == 0;
    if (c.passesLeft != 0 && c.at < frames) copies[kept++] = c;
  }
  copies.resize(kept);
}

}  // namespace platform::tune
