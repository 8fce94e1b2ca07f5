// The synthesised tune kept on disk between runs, so that a start reads a few
// megabytes instead of synthesising the loop again.
//
// The file holds a small header (magic, the synthesiser's version, sample
// rate, channels, frames, a checksum of the samples) and the samples as made
// by tune::generate. A file of another version or rate, cut short or changed
// in any byte is not used: the tune is made again and the file replaced
// (written under a side name and renamed, so a reader never sees half a file).
// The version is a digest of the synthesiser's own source, taken by the build,
// so any change to how the tune is made makes every old file stale.
// Something at the file's place that is not a regular file (a named pipe, a
// directory, a device, a link to one of them) is never waited on: it counts
// as no file, and it is not replaced either (the tune is then made at every
// start). A link to a regular file is read, but not replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/sound/tune.h"

namespace platform::tune {

// The synthesiser's version (hex digest of its source).
std::string_view version();

// The tune at `sampleRate` read from `file`, if it is a sound file of this
// version and rate.
std::optional<Pcm> readCached(const std::filesystem::path& file, int sampleRate);
// Writes `pcm` to `file`. False if it could not, or if something other than a
// regular file is there (the tune is then made again next time).
bool writeCached(const std::filesystem::path& file, const Pcm& pcm);
// The tune from `file`, or made and written there. An empty path: just made.
Pcm cachedOrMade(const std::filesystem::path& file, int sampleRate);

}  // namespace platform::tune
