/*
 * Keeps generated PCM on disk so a later call can load it instead of generating it again. A file
 * is a header followed by the raw samples, both in the machine's own byte order. A file whose
 * header, length or checksum does not match counts as a miss, and the samples are then generated
 * and written anew.
 */
#include "platform/tune_cache.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform::tune {

namespace fs = std::filesystem;

namespace {

constexpr std::array<char, 8> kMagic = {'S', 'K', 'T', 'U', 'N', 'E', '0', '1'};

// Stored as raw bytes, so field order and sizes are the file format: 8 + 32 + 4 + 4 + 8 + 8 = 64
// bytes, without padding.
struct Header {
  std::array<char, 8> magic = kMagic;
  std::array<char, 32> version{};  // NUL padded
  std::uint32_t sampleRate = 0, channels = 0;
  std::uint64_t frames = 0, checksum = 0;
};

// FNV-1a over the samples' bytes.
std::uint64_t checksum(const std::vector<std::int16_t>& samples) {
  std::uint64_t h = 1469598103934665603ull;
  const auto* p = reinterpret_cast<const unsigned char*>(samples.data());
  for (std::size_t i = 0, n = samples.size() * sizeof(std::int16_t); i < n; ++i)
    h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

Header headerFor(const Pcm& pcm) {
  Header h;
  std::string_view v = version();
  // A version over 32 bytes is cut, so two that differ only after that compare equal.
  std::memcpy(h.version.data(), v.data(), std::min(v.size(), h.version.size()));
  h.sampleRate = std::uint32_t(pcm.sampleRate);
  h.channels = kChannels;
  h.frames = pcm.frames();
  h.checksum = checksum(pcm.samples);
  return h;
}

}  // namespace

std::string_view version() { return SK_TUNE_VERSION; }

std::optional<Pcm> readCached(const fs::path& file, int sampleRate) {
  std::ifstream in(file, std::ios::binary);
  Header h;
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  // Holds no samples, so only the expected version, rate and channels are usable; the frame count
  // is checked against loopFrames() instead.
  Pcm want;
  want.sampleRate = sampleRate;
  const Header expect = headerFor(want);
  if (h.magic != kMagic || h.version != expect.version || h.sampleRate != expect.sampleRate ||
      h.channels != expect.channels || h.frames != loopFrames(sampleRate))
    return std::nullopt;
  Pcm pcm;
  pcm.sampleRate = sampleRate;
  // The frame count was matched above, so a corrupt header cannot cause a huge allocation.
  pcm.samples.resize(h.frames * kChannels);
  const auto bytes = std::streamsize(pcm.samples.size() * sizeof(std::int16_t));
  // Missing and trailing bytes both reject the file.
  if (!in.read(reinterpret_cast<char*>(pcm.samples.data()), bytes) || in.peek() != EOF)
    return std::nullopt;
  if (checksum(pcm.samples) != h.checksum) return std::nullopt;
  return pcm;
}

bool writeCached(const fs::path& file, const Pcm& pcm) {
  fs::path side = file;  // one side name per process: two games may write at once
  side += ".new-" + std::to_string(::getpid());
  const Header h = headerFor(pcm);
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(pcm.samples.data()),
              std::streamsize(pcm.samples.size() * sizeof(std::int16_t)));
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(side, ec);
      return false;
    }
  }
  std::error_code ec;
  // The stream is closed by now, and the rename swaps the file in whole, so readers never meet a
  // half-written one.
  fs::rename(side, file, ec);
  if (ec) fs::remove(side, ec);
  return !ec;
}

Pcm cachedOrMade(const fs::path& file, int sampleRate) {
  if (!file.empty())
    if (auto pcm = readCached(file, sampleRate)) return std::move(*pcm);
  Pcm pcm = generate(sampleRate);
  // The result is ignored: a failed write only costs generating again later.
  if (!file.empty()) writeCached(file, pcm);
  return pcm;
}

}  // namespace platform::tune
