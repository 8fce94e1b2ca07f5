// The page's sound output (platform/sound/audio_output.h): the browser's Web
// Audio, so that no sample is made on the page's one thread while the game
// plays (a script processor fed from that thread crackles whenever a frame
// runs long, as a scene's entry does).
//
// The tune is made once (platform/sound/tune.h), handed to the page as one
// AudioBuffer and freed here; the buffer is the page's for its life, so a
// relaunched game finds it made. Every copy is an AudioBufferSourceNode
// over that buffer, looping sample-accurately in the browser's audio thread;
// stopping all stops every node. The page has one AudioContext: a browser
// starts it suspended until the player's first touch or click (the page
// resumes it then, platform/web/index.html), and a copy started before that
// begins when it runs. Without Web Audio the game runs silently and says so once.
#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "platform/sound/audio_output.h"
#include "platform/sound/tune.h"

namespace platform {

namespace {

// Makes the page's audio context unless it has one: 1 with one, 0 without
// Web Audio (sk_audio_why: what the browser said).
EM_JS(int, sk_audio_open, (), {
  var A = Module.skAudio = Module.skAudio || { context: null, tune: null, playing: [], why: "" };
  if (A.context) return 1;
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) {
    A.why = "the browser has no Web Audio";
    return 0;
  }
  try {
    A.context = new Context();
  } catch (e) {
    A.why = String(e && e.message || e);
    return 0;
  }
  return 1;
});
EM_JS(char*, sk_audio_why, (), {
  var text = Module.skAudio ? Module.skAudio.why : "";
  var n = lengthBytesUTF8(text) + 1;
  var p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
EM_JS(int, sk_audio_has_tune, (), { return Module.skAudio && Module.skAudio.tune ? 1 : 0; });
// The tune, `frames` interleaved 16-bit stereo frames at `rate` Hz, becomes
// the page's buffer (converted here, so the module's heap holds no float copy).
EM_JS(void, sk_audio_set_tune, (const short* samples, int frames, int rate), {
  var A = Module.skAudio;
  var b = A.context.createBuffer(2, frames, rate);
  var pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames);
  var left = b.getChannelData(0), right = b.getChannelData(1);
  for (var f = 0; f < frames; ++f) {
    left[f] = pcm[2 * f] / 32768;
    right[f] = pcm[2 * f + 1] / 32768;
  }
  A.tune = b;
});
// A new copy from `offset` s, looping from there to the tune's end; it stops
// after `seconds` (negative: never).
EM_JS(void, sk_audio_play, (double offset, double seconds), {
  var A = Module.skAudio;
  var s = A.context.createBufferSource();
  s.buffer = A.tune;
  s.loop = true;
  s.loopStart = offset;
  s.loopEnd = A.tune.duration;
  s.connect(A.context.destination);
  s.onended = function() {
    var i = A.playing.indexOf(s);
    if (i >= 0) A.playing.splice(i, 1);
  };
  s.start(0, offset);
  if (seconds >= 0) s.stop(A.context.currentTime + seconds);
  A.playing.push(s);
});
EM_JS(void, sk_audio_stop_all, (), {
  var A = Module.skAudio;
  if (!A) return;
  A.playing.forEach(function(s) {
    s.onended = null;
    try { s.stop(); } catch (e) {}
    s.disconnect();
  });
  A.playing = [];
});
EM_JS(int, sk_audio_playing, (), { return Module.skAudio ? Module.skAudio.playing.length : 0; });

bool g_saidSilent = false;

class WebAudioOutput final : public AudioOutput {
 public:
  explicit WebAudioOutput(bool headless) {
    if (headless) return;
    open_ = sk_audio_open() != 0;
    if (!open_ && !g_saidSilent) {
      char* why = sk_audio_why();
      std::cerr << "audio: no sound can be played (" << why << "); the game runs silently\n";
      std::free(why);
      g_saidSilent = true;
    }
  }
  ~WebAudioOutput() override { stopAll(); }

  void play(double positionMs, int repeats) override {
    if (!open_) return;
    finishTune();
    const double loop = double(tune::loopFrames(tune::kDefaultRate)) / tune::kDefaultRate;  // s
    const double at =
        std::isfinite(positionMs) && positionMs > 0 ? std::fmod(positionMs / 1000.0, loop) : 0.0;
    // The largest repeat count means "for as long as the game runs".
    const double seconds = repeats == INT_MAX ? -1.0 : (std::max(0, repeats) + 1) * (loop - at);
    sk_audio_play(at, seconds);
  }
  void stopAll() override {
    if (open_) sk_audio_stop_all();
  }
  bool audible() const override { return open_; }
  bool mixing() const override { return open_; }
  int channelsPlaying() const override { return open_ ? sk_audio_playing() : 0; }
  bool tuneMade() const override { return !open_ || sk_audio_has_tune() != 0; }

  void finishTune() override {
    if (tuneMade()) return;
    const tune::Pcm pcm = tune::generate(tune::kDefaultRate);
    sk_audio_set_tune(pcm.samples.data(), int(pcm.frames()), pcm.sampleRate);
  }

 private:
  bool open_ = false;  // the page's audio context is there
};

}  // namespace

std::unique_ptr<AudioOutput> openAudioOutput(bool headless, const std::filesystem::path& /*tuneCache*/) {
  return std::make_unique<WebAudioOutput>(headless);
}

}  // namespace platform
