// mkdemodisc: writes the demo disc image, DEMODISC.CUE and DEMODISC.BIN, into
// the directory given on the command line.
//
// The bin holds raw CD audio: 44.1 kHz, 16-bit little-endian, left then right,
// 2352 bytes a frame, the tracks one after another with no gaps. The cue sheet
// lists one audio track per piece, each starting at INDEX 01 at its offset in
// the bin (minutes:seconds:frames, without the 2-second lead-in a real disc
// has; readers add it). Track lengths are those of demo_disc_layout.h.
//
// The music is made here from a few plain patterns (chords, a bass line, an
// arpeggio or a waltz figure and a tune), so the image needs no sample files
// and comes out the same on every machine.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo_disc_layout.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSamplesPerFrame = demodisc::kSectorBytes / 4;
constexpr double kPi = 3.14159265358979323846;

enum class Voice { kBell, kPluck, kPad, kBass };

struct Note {
  double start;     // seconds
  double length;    // seconds the key is held
  double pitch;     // MIDI note number
  double level;     // 0..1
  double pan;       // -1 left .. 1 right
  Voice voice;
};

struct Style {
  int root;                 // MIDI note of the key's tonic
  bool minor;
  double bpm;
  int beatsPerBar;
  int progression[4];       // scale degrees, 0-based
  enum { kArpeggio, kWaltz, kSlowPads, kRain, kHymn } figure;
};

const Style kStyles[demodisc::kTrackCount] = {
    {60, false, 96, 4, {0, 4, 5, 3}, Style::kArpeggio},    // C major, I-V-vi-IV
    {55, false, 138, 3, {0, 3, 4, 0}, Style::kWaltz},      // G major, I-IV-V-I
    {62, false, 72, 4, {0, 2, 3, 4}, Style::kSlowPads},    // D major, I-iii-IV-V
    {57, true, 120, 4, {0, 5, 2, 6}, Style::kRain},        // A minor, i-VI-III-VII
    {53, false, 84, 4, {0, 5, 1, 4}, Style::kHymn},        // F major, I-vi-ii-V
};

int ScaleNote(const Style& s, int degree) {
  static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
  static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
  int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int step = degree - octave * 7;
  return s.root + octave * 12 + (s.minor ? kMinor : kMajor)[step];
}

// A tiny fixed generator, so the tune is the same on every build.
struct Lcg {
  uint32_t state;
  int Next(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((static_cast<uint64_t>(state >> 8) * n) >> 24);
  }
};

std::vector<Note> Compose(const Style& s, double seconds, uint32_t seed) {
  std::vector<Note> notes;
  const double beat = 60.0 / s.bpm;
  const double bar = beat * s.beatsPerBar;
  Lcg rng{seed};
  int melody = 7;   // scale degree of the tune, an octave above the tonic
  for (int b = 0; b * bar < seconds - 1.0; ++b) {
    const double t0 = b * bar;
    const int degree = s.progression[b % 4];
    const int chord[3] = {degree, degree + 2, degree + 4};
    // Bass on the first beat of every bar, a fifth on the middle one.
    notes.push_back({t0, bar * 0.9, double(ScaleNote(s, degree) - 24), 0.55, 0.0, Voice::kBass});
    switch (s.figure) {
      case Style::kArpeggio:
        for (int i = 0; i < s.beatsPerBar * 2; ++i) {
          static const int kUp[8] = {0, 1, 2, 3, 2, 1, 0, 1};
          int k = kUp[i % 8];
          int n = ScaleNote(s, chord[k % 3] + (k / 3) * 7);
          notes.push_back({t0 + i * beat / 2, beat, double(n), 0.35, (i % 2) ? 0.35 : -0.35, Voice::kBell});
        }
        break;
      case Style::kWaltz:
        for (int i = 1; i < 3; ++i)
          for (int k = 0; k < 3; ++k)
            notes.push_back({t0 + i * beat, beat * 0.6, double(ScaleNote(s, chord[k])), 0.22,
                             -0.4 + 0.4 * k, Voice::kPluck});
        break;
      case Style::kSlowPads:
        for (int k = 0; k < 3; ++k)
          notes.push_back({t0, bar, double(ScaleNote(s, chord[k]) - 12), 0.28, -0.6 + 0.6 * k, Voice::kPad});
        break;
      case Style::kRain:
        for (int i = 0; i < s.beatsPerBar * 4; ++i) {
          int k = rng.Next(4);
          int n = ScaleNote(s, chord[k % 3] + 7 + (k / 3) * 7);
          notes.push_back({t0 + i * beat / 4, beat / 3, double(n), 0.18 + 0.08 * ((i % 4) == 0),
                           (rng.Next(9) - 4) / 5.0, Voice::kPluck});
        }
        notes.push_back({t0, bar, double(ScaleNote(s, chord[0])), 0.16, 0.0, Voice::kPad});
        break;
      case Style::kHymn:
        for (int k = 0; k < 3; ++k)
          notes.push_back({t0, bar * 0.95, double(ScaleNote(s, chord[k])), 0.2, -0.5 + 0.5 * k, Voice::kPad});
        break;
    }
    // The tune: one note a beat, stepping through the scale and landing on a
    // chord tone at the start of each bar.
    if (s.figure != Style::kRain) {
      for (int i = 0; i < s.beatsPerBar; ++i) {
        if (i == 0) {
          int best = melody, dist = 99;
          for (int c : chord)
            for (int o = 0; o <= 14; o += 7) {
              int d = std::abs(c + o - melody);
              if (d < dist) dist = d, best = c + o;
            }
          melody = best;
        } else {
          melody += rng.Next(5) - 2;
          if (melody < 4) melody = 4;
          if (melody > 13) melody = 13;
        }
        if (s.figure == Style::kWaltz && i > 0 && rng.Next(3) == 0) continue;
        double len = (i == s.beatsPerBar - 1) ? beat * 1.5 : beat * 0.9;
        notes.push_back({t0 + i * beat, len, double(ScaleNote(s, melody)), 0.3, 0.15, Voice::kBell});
      }
    }
  }
  return notes;
}

void Render(const Note& n, std::vector<float>& left, std::vector<float>& right) {
  const double freq = 440.0 * std::pow(2.0, (n.pitch - 69) / 12.0);
  double release = 0.4, attack = 0.006;
  if (n.voice == Voice::kPad) attack = 0.35, release = 0.8;
  if (n.voice == Voice::kBass) release = 0.3;
  const size_t first = static_cast<size_t>(n.start * kRate);
  const size_t count = static_cast<size_t>((n.length + release) * kRate);
  const double gl = n.level * std::sqrt(0.5 * (1.0 - n.pan));
  const double gr = n.level * std::sqrt(0.5 * (1.0 + n.pan));
  for (size_t i = 0; i < count && first + i < left.size(); ++i) {
    const double t = double(i) / kRate;
    double env = t < attack ? t / attack : 1.0;
    if (t > n.length) env *= std::exp(-(t - n.length) * 6.0 / release);
    double v = 0;
    const double w = 2 * kPi * freq * t;
    switch (n.voice) {
      case Voice::kBell:
        env *= std::exp(-2.2 * t);
        v = std::sin(w) + 0.35 * std::sin(2 * w) * std::exp(-3 * t) + 0.12 * std::sin(3 * w) * std::exp(-5 * t);
        break;
      case Voice::kPluck:
        env *= std::exp(-4.0 * t);
        v = std::sin(w) + 0.5 * std::sin(2 * w) * std::exp(-6 * t) + 0.25 * std::sin(3 * w) * std::exp(-9 * t);
        break;
      case Voice::kPad:
        v = std::sin(w + 0.002 * std::sin(2 * kPi * 5 * t) * freq) + 0.2 * std::sin(2 * w);
        break;
      case Voice::kBass:
        env *= std::exp(-1.2 * t);
        v = std::sin(w) + 0.3 * std::sin(2 * w);
        break;
    }
    v *= env;
    left[first + i] += static_cast<float>(v * gl);
    right[first + i] += static_cast<float>(v * gr);
  }
}

std::vector<int16_t> MakeTrack(int index) {
  const size_t samples = static_cast<size_t>(demodisc::kTracks[index].frames) * kSamplesPerFrame;
  const double seconds = double(samples) / kRate;
  std::vector<float> left(samples), right(samples);
  for (const Note& n : Compose(kStyles[index], seconds, 0x5EED0000u + index)) Render(n, left, right);
  float peak = 1e-6f;
  for (size_t i = 0; i < samples; ++i) peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
  const double gain = 0.7 / peak;
  const double fadeIn = 0.02 * kRate, fadeOut = 1.5 * kRate;
  std::vector<int16_t> out(samples * 2);
  for (size_t i = 0; i < samples; ++i) {
    double g = gain;
    if (i < fadeIn) g *= i / fadeIn;
    if (samples - i < fadeOut) g *= (samples - i) / fadeOut;
    out[2 * i] = static_cast<int16_t>(std::lrint(std::tanh(left[i] * g) * 32767));
    out[2 * i + 1] = static_cast<int16_t>(std::lrint(std::tanh(right[i] * g) * 32767));
  }
  return out;
}

std::string Msf(int frames) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", frames / (60 * 75), frames / 75 % 60, frames % 75);
  return buf;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdemodisc OUTPUT-DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint8_t> bin;
  bin.reserve(static_cast<size_t>(demodisc::DiscFrames()) * demodisc::kSectorBytes);
  for (int t = 0; t < demodisc::kTrackCount; ++t) {
    for (int16_t s : MakeTrack(t)) {
      bin.push_back(static_cast<uint8_t>(s & 0xFF));
      bin.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  std::string cue;
  cue += "REM Diskora demo disc, made by mkdemodisc\n";
  cue += std::string("PERFORMER \"") + demodisc::kPerformer + "\"\n";
  cue += std::string("TITLE \"") + demodisc::kDiscTitle + "\"\n";
  cue += "FILE \"DEMODISC.BIN\" BINARY\n";
  for (int t = 0; t < demodisc::kTrackCount; ++t) {
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n", t + 1);
    cue += line;
    cue += std::string("    TITLE \"") + demodisc::kTracks[t].title + "\"\n";
    cue += std::string("    PERFORMER \"") + demodisc::kPerformer + "\"\n";
    cue += "    INDEX 01 " + Msf(demodisc::TrackStart(t)) + "\n";
  }
  if (!WriteFile(dir + "/DEMODISC.BIN", bin.data(), bin.size()) ||
      !WriteFile(dir + "/DEMODISC.CUE", cue.data(), cue.size())) {
    std::fprintf(stderr, "mkdemodisc: cannot write into %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
