#include "platform/sound/tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// Rendering notes: every voice reads a precomputed one-cycle wavetable (linear
// interpolation), so the cost per sample does not depend on how many harmonics
// a timbre has; the whole loop renders in a few tens of milliseconds. Buffers
// are mono "buses" of exactly one loop; a write past the end lands at the start.

namespace platform::tune {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTable = 4096;  // wavetable length, power of two

using Table = std::array<float, kTable + 1>;  // one guard sample for interpolation

Table makeTable(std::initializer_list<double> harmonics) {
  Table t{};
  double peak = 0;
  for (int i = 0; i <= kTable; ++i) {
    double ph = 2 * kPi * i / kTable, v = 0;
    int k = 1;
    for (double a : harmonics) v += a * std::sin(k++ * ph);
    t[static_cast<std::size_t>(i)] = static_cast<float>(v);
    peak = std::max(peak, std::abs(v));
  }
  for (auto& v : t) v = static_cast<float>(v / peak);
  return t;
}

const Table& sineTable() {
  static const Table t = makeTable({1.0});
  return t;
}
const Table& padTable() {  // soft, a little hollow
  static const Table t = makeTable({1.0, 0.18, 0.10, 0.03, 0.02});
  return t;
}
const Table& bassTable() {  // round with a hint of body
  static const Table t = makeTable({1.0, 0.35, 0.08});
  return t;
}

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class Bus {
 public:
  explicit Bus(std::size_t n) : v_(n, 0.0f) {}
  std::size_t size() const { return v_.size(); }
  float& at(std::size_t i) { return v_[i % v_.size()]; }
  std::vector<float>& data() { return v_; }

  // One voice: table oscillator at `hz` from frame `start`, `len` frames long,
  // amplitude envelope attack (s) -> exponential decay (time constant, s) and a
  // linear release over the last `release` seconds.
  void voice(const Table& table, std::size_t start, std::size_t len, double rate, double hz,
             double gain, double attack, double decay, double release) {
    const std::size_t n = v_.size();
    len = std::min(len, n);  // never overlap itself
    const double step = hz * kTable / rate;
    const double dec = decay > 0 ? std::exp(-1.0 / (decay * rate)) : 1.0;
    const double att = std::max(1.0, attack * rate);
    const double rel = std::max(1.0, release * rate);
    const double relStart = static_cast<double>(len) - rel;
    double phase = 0, env = gain;
    std::size_t idx = start % n;
    for (std::size_t i = 0; i < len; ++i) {
      double a = env;
      double fi = static_cast<double>(i);
      if (fi < att) a *= fi / att;
      if (fi > relStart) a *= std::max(0.0, (static_cast<double>(len) - fi) / rel);
      auto ip = static_cast<std::size_t>(phase);
      double frac = phase - static_cast<double>(ip);
      double s = table[ip] + (table[ip + 1] - table[ip]) * frac;
      v_[idx] += static_cast<float>(a * s);
      phase += step;
      if (phase >= kTable) phase -= kTable;
      env *= dec;
      if (++idx == n) idx = 0;
    }
  }

 private:
  std::vector<float> v_;
};

// Deterministic noise, so the tune is the same on every start.
struct Noise {
  std::uint32_t state = 0x2545F491u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

struct Note {
  int at;   // start, in eighths within the bar
  int len;  // length, in eighths
  int key;  // MIDI note
};

// Sixteen bars: an A section (bars 1-8) that states the theme twice and a B
// section (bars 9-16) that climbs and falls back into bar 1.
const std::vector<std::vector<Note>>& melody() {
  static const std::vector<std::vector<Note>> m = {
      {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}, {4, 2, 72}, {6, 1, 74}, {7, 1, 76}},  // C
      {{0, 2, 72}, {2, 2, 69}, {4, 1, 72}, {5, 1, 76}, {6, 2, 81}},              // Am
      {{0, 1, 81}, {1, 1, 79}, {2, 2, 77}, {4, 2, 72}, {6, 1, 77}, {7, 1, 81}},  // F
      {{0, 4, 79}, {4, 2, 74}, {6, 2, 71}},                                      // G
      {{0, 1, 76}, {1, 1, 76}, {2, 2, 79}, {4, 2, 84}, {6, 1, 83}, {7, 1, 79}},  // C
      {{0, 2, 81}, {2, 2, 76}, {4, 1, 72}, {5, 1, 74}, {6, 2, 76}},              // Am
      {{0, 1, 77}, {1, 1, 81}, {2, 2, 84}, {4, 1, 81}, {5, 1, 77}, {6, 2, 79}},  // F
      {{0, 3, 79}, {3, 1, 77}, {4, 2, 76}, {6, 2, 74}},                          // G
      {{0, 1, 72}, {1, 1, 77}, {2, 1, 81}, {3, 1, 77}, {4, 2, 84}, {6, 2, 81}},  // F
      {{0, 1, 71}, {1, 1, 74}, {2, 1, 79}, {3, 1, 74}, {4, 2, 83}, {6, 2, 79}},  // G
      {{0, 2, 76}, {2, 1, 79}, {3, 1, 83}, {4, 2, 79}, {6, 2, 76}},              // Em
      {{0, 3, 81}, {3, 1, 79}, {4, 2, 76}, {6, 2, 72}},                          // Am
      {{0, 1, 81}, {1, 1, 84}, {2, 1, 81}, {3, 1, 77}, {4, 2, 79}, {6, 2, 81}},  // F
      {{0, 2, 83}, {2, 1, 81}, {3, 1, 79}, {4, 4, 74}},                          // G
      {{0, 2, 76}, {2, 2, 79}, {4, 1, 84}, {5, 1, 83}, {6, 1, 81}, {7, 1, 79}},  // C
      {{0, 3, 74}, {3, 1, 76}, {4, 2, 74}, {6, 2, 71}},                          // G
  };
  return m;
}

struct Chord {
  std::array<int, 3> pad;  // voicing around middle C
  int root, fifth;         // bass notes
};

const std::array<Chord, 16>& chords() {
  static const Chord C{{60, 64, 67}, 48, 55}, Am{{57, 60, 64}, 45, 52}, F{{57, 60, 65}, 41, 48},
      G{{55, 59, 62}, 43, 50}, Em{{55, 59, 64}, 40, 47};
  static const std::array<Chord, 16> c = {C, Am, F, G, C, Am, F, G, F, G, Em, Am, F, G, C, G};
  return c;
}

// Adds `src` delayed by `delay` frames with feedback into `dst`, treating the
// loop as periodic: two passes round the ring settle the echoes (feedback^85
// is far below one least significant bit), and the tails wrap like any note.
void echo(std::vector<float>& src, std::vector<float>& dst, std::size_t delay, float feedback,
          float mix) {
  const std::size_t n = src.size();
  std::vector<float> e(n, 0.0f);
  for (std::size_t k = 0; k < 2 * n; ++k) {
    std::size_t i = k % n, j = (k + n - delay % n) % n;
    e[i] = feedback * (src[j] + e[j]);
  }
  for (std::size_t i = 0; i < n; ++i) dst[i] += mix * e[i];
}

}  // namespace

std::size_t loopFrames(int sampleRate) {
  return static_cast<std::size_t>(
      std::llround(kBeats * 60.0 / kBeatsPerMinute * static_cast<double>(sampleRate)));
}

Pcm generate(int sampleRate) {
  const double rate = sampleRate;
  const std::size_t n = loopFrames(sampleRate);
  const double beat = rate * 60.0 / kBeatsPerMinute;  // frames per beat
  auto eighth = [&](int bar, int e) {
    return static_cast<std::size_t>(std::llround((bar * 8 + e) * beat / 2));
  };
  auto frames = [&](double seconds) { return static_cast<std::size_t>(seconds * rate); };

  Bus lead(n), padL(n), padR(n), bass(n), drums(n), shaker(n);
  const Table& sine = sineTable();

  // Melody: marimba-like bars (fundamental plus the bar's inharmonic partials,
  // which die away fast and give the soft wooden strike).
  for (int bar = 0; bar < 16; ++bar) {
    for (const Note& note : melody()[static_cast<std::size_t>(bar)]) {
      std::size_t at = eighth(bar, note.at);
      double hz = midiHz(note.key);
      double vel = note.at % 2 == 0 ? 1.0 : 0.82;
      double decay = 0.30 + 0.06 * note.len;
      lead.voice(sine, at, frames(1.6), rate, hz, 0.50 * vel, 0.002, decay, 0.3);
      lead.voice(sine, at, frames(0.4), rate, hz * 3.93, 0.10 * vel, 0.001, 0.06, 0.1);
      lead.voice(sine, at, frames(0.15), rate, hz * 9.2, 0.025 * vel, 0.001, 0.02, 0.05);
    }
  }

  // Pad and bass follow the chords, one per bar. Pad voices are detuned a few
  // cents left and right and overlap the next bar by their release.
  const std::size_t barLen = eighth(1, 0);
  for (int bar = 0; bar < 16; ++bar) {
    const Chord& ch = chords()[static_cast<std::size_t>(bar)];
    std::size_t at = eighth(bar, 0);
    for (int key : ch.pad) {
      double hz = midiHz(key);
      padL.voice(padTable(), at, barLen + frames(0.6), rate, hz * 0.9977, 0.07, 0.45, 0, 0.9);
      padR.voice(padTable(), at, barLen + frames(0.6), rate, hz * 1.0023, 0.07, 0.45, 0, 0.9);
    }
    struct B {
      int at, len, key;
    };
    for (B b : {B{0, 3, ch.root}, B{3, 1, ch.root}, B{4, 2, ch.fifth}, B{6, 2, ch.root}}) {
      std::size_t len = eighth(0, b.len) + frames(0.05);
      bass.voice(bassTable(), eighth(bar, b.at), len, rate, midiHz(b.key), 0.42, 0.006, 0.45,
                 0.06);
    }
  }

  // Percussion: a soft kick on beats 1 and 3, a rim tick on 2 and 4 (B section
  // only, so the two halves feel different), a shaker on every off-beat eighth.
  Noise noise;
  for (int bar = 0; bar < 16; ++bar) {
    for (int e : {0, 4}) {  // kick: falling sine sweep
      std::size_t at = eighth(bar, e), len = frames(0.25);
      double phase = 0;
      for (std::size_t i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / rate;
        double hz = 48 + 70 * std::exp(-t / 0.035);
        double a = 0.55 * std::exp(-t / 0.09) * std::min(1.0, t / 0.0015);
        drums.at(at + i) += static_cast<float>(a * std::sin(phase));
        phase += 2 * kPi * hz / rate;
      }
    }
    if (bar >= 8) {
      for (int e : {2, 6}) {
        std::size_t at = eighth(bar, e);
        drums.voice(sine, at, frames(0.05), rate, 1650, 0.08, 0.0005, 0.012, 0.01);
      }
    }
    for (int e = 1; e < 8; e += 2) {  // shaker: high-passed noise burst
      std::size_t at = eighth(bar, e), len = frames(0.09);
      double vel = 0.10 + 0.03 * noise.next(), prev = 0;
      for (std::size_t i = 0; i < len; ++i) {
        double t = static_cast<double>(i) / rate;
        double w = noise.next(), hp = w - prev;
        prev = w;
        double a = vel * std::min(1.0, t / 0.006) * std::exp(-t / 0.022);
        shaker.at(at + i) += static_cast<float>(a * hp * 0.5);
      }
    }
  }

  // A dotted-eighth echo on the melody gives it space.
  std::vector<float> leadEcho(n, 0.0f);
  echo(lead.data(), leadEcho, eighth(0, 3), 0.32f, 1.0f);

  // Stereo mix (equal-power pans), then scale the peak to about -6 dBFS so
  // that two copies playing together still fit.
  std::vector<float> L(n), R(n);
  auto& ld = lead.data();
  auto& pl = padL.data();
  auto& pr = padR.data();
  auto& bs = bass.data();
  auto& dr = drums.data();
  auto& sh = shaker.data();
  float peak = 1e-9f;
  for (std::size_t i = 0; i < n; ++i) {
    float l = 0.80f * ld[i] + 0.22f * leadEcho[i] + pl[i] + 0.5f * pr[i] + bs[i] + dr[i] +
              0.55f * sh[i];
    float r = 0.60f * ld[i] + 0.30f * leadEcho[i] + 0.5f * pl[i] + pr[i] + bs[i] + dr[i] +
              0.80f * sh[i];
    L[i] = l;
    R[i] = r;
    peak = std::max(peak, std::max(std::abs(l), std::abs(r)));
  }
  const float scale = 0.5f / peak * 32767.0f;

  Pcm out;
  out.sampleRate = sampleRate;
  out.samples.resize(n * kChannels);
  for (std::size_t i = 0; i < n; ++i) {
    out.samples[2 * i] = static_cast<std::int16_t>(std::lrint(L[i] * scale));
    out.samples[2 * i + 1] = static_cast<std::int16_t>(std::lrint(R[i] * scale));
  }
  return out;
}

}  // namespace platform::tune
