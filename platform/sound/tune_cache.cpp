#include "platform/sound/tune_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace platform::tune {

namespace fs = std::filesystem;

namespace {

constexpr std::array<char, 8> kMagic = {'S', 'K', 'T', 'U', 'N', 'E', '0', '1'};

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
  std::memcpy(h.version.data(), v.data(), std::min(v.size(), h.version.size()));
  h.sampleRate = std::uint32_t(pcm.sampleRate);
  h.channels = kChannels;
  h.frames = pcm.frames();
  h.checksum = checksum(pcm.samples);
  return h;
}

// An open file descriptor, closed with its owner.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Reads exactly n bytes; false at an error or the end of the file first.
bool readAll(int fd, void* to, std::size_t n) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= std::size_t(got);
  }
  return true;
}

bool writeAll(int fd, const void* from, std::size_t n) {
  const auto* p = static_cast<const char*>(from);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= std::size_t(put);
  }
  return true;
}

}  // namespace

std::string_view version() { return SK_TUNE_VERSION; }

std::optional<Pcm> readCached(const fs::path& file, int sampleRate) {
  // Without blocking, and only a regular file (or a link to one): opening a
  // named pipe for reading would otherwise wait for a writer for ever.
  Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Header h;
  if (!readAll(fd.get(), &h, sizeof h)) return std::nullopt;
  Pcm want;
  want.sampleRate = sampleRate;
  const Header expect = headerFor(want);
  if (h.magic != kMagic || h.version != expect.version || h.sampleRate != expect.sampleRate ||
      h.channels != expect.channels || h.frames != loopFrames(sampleRate))
    return std::nullopt;
  Pcm pcm;
  pcm.sampleRate = sampleRate;
  pcm.samples.resize(h.frames * kChannels);
  char after = 0;
  if (!readAll(fd.get(), pcm.samples.data(), pcm.samples.size() * sizeof(std::int16_t)) ||
      ::read(fd.get(), &after, 1) != 0)
    return std::nullopt;
  if (checksum(pcm.samples) != h.checksum) return std::nullopt;
  return pcm;
}

bool writeCached(const fs::path& file, const Pcm& pcm) {
  // Only a regular file is replaced (or none): a pipe, a directory, a device
  // or a link put there by someone else is left as it is.
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return false;
  // A side file of a name of its own (two games may write at once), made new.
  std::string side = file.string() + ".new-XXXXXX";
  Fd fd(::mkostemp(side.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  const Header h = headerFor(pcm);
  bool ok = writeAll(fd.get(), &h, sizeof h) &&
            writeAll(fd.get(), pcm.samples.data(), pcm.samples.size() * sizeof(std::int16_t)) &&
            ::fchmod(fd.get(), 0644) == 0;
  ok = ::close(fd.release()) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(side, file, ec);
  if (!ok || ec) fs::remove(side, ec);
  return ok && !ec;
}

Pcm cachedOrMade(const fs::path& file, int sampleRate) {
  if (!file.empty())
    if (auto pcm = readCached(file, sampleRate)) return std::move(*pcm);
  Pcm pcm = generate(sampleRate);
  if (!file.empty()) writeCached(file, pcm);
  return pcm;
}

}  // namespace platform::tune
