// The sound requests of the game, the same in every build: the log, the
// copies' count, the one asset "bgSound". What plays them is the build's
// AudioOutput (platform/sound/audio_output.h).
#include "platform/sound/audio.h"

#include "platform/sound/audio_output.h"
#include "platform/sound/tune.h"

namespace platform {

namespace {
constexpr std::string_view kTuneName = "bgSound";
}  // namespace

Audio::Audio(RequestLog& log, bool headless, std::filesystem::path tuneCache)
    : out_(openAudioOutput(headless, tuneCache)), log_(log) {}

Audio::~Audio() = default;

void Audio::play(std::string_view asset, double positionMs, int repeats) {
  if (asset != kTuneName) return;
  log_.add({"music-start",
            {{"asset", std::string(asset)}, {"position", positionMs}, {"repeats", double(repeats)}}});
  ++copies_;
  out_->play(positionMs, repeats);
}

void Audio::stopAll() {
  log_.add({"sound-stop-all", {}});
  copies_ = 0;
  out_->stopAll();
}

bool Audio::audible() const { return out_->audible(); }
std::size_t Audio::bytesMade() const { return out_->tuneMade() ? assetBytes() : 0; }
void Audio::finishTune() { out_->finishTune(); }
bool Audio::mixing() const { return out_->mixing(); }
int Audio::channelsPlaying() const { return out_->channelsPlaying(); }

std::size_t Audio::assetBytes() {
  return tune::loopFrames(tune::kDefaultRate) * tune::kChannels * sizeof(std::int16_t);
}

}  // namespace platform
