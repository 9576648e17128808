// Synthesises the game's sound effects from noise and tones and writes them as
// 16-bit mono WAV files. The random source is seeded per sound, so every run
// writes the same bytes: the files in assets/Sounds are this program's output
// (tools/soundgen/generate.sh) and a test checks that they still are.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples per second. Times become sample counts by multiplying with it: 0.1 s is 2205 samples.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<double>;

/// xorshift64*: small, fast, and the same on every machine.
class Rng {
 public:
  // A zero seed is replaced because shifts and xors of zero give zero, which would leave the
  // generator stuck.
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
  // The multiplication scrambles only the returned value; the state keeps the unmultiplied one.
  // Each call advances the sequence, so adding, dropping or reordering draws changes the rest of
  // that sound.
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545f4914f6cdd1dull;
  }
  /// In [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  /// In [-1, 1).
  double Noise() { return Uniform() * 2.0 - 1.0; }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

 private:
  std::uint64_t state_;
};

/// A second-order filter (the usual cookbook forms).
class Biquad {
 public:
  static Biquad LowPass(double frequency, double q) { return Make(frequency, q, 0); }
  static Biquad BandPass(double frequency, double q) { return Make(frequency, q, 1); }
  static Biquad HighPass(double frequency, double q) { return Make(frequency, q, 2); }
  // Works from the last two inputs and outputs, so samples must come in order and each signal
  // needs its own instance. The history shifts only after y is computed.
  double operator()(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  // Kind 0 is low-pass, 1 band-pass, anything else high-pass. The frequency is capped at 0.45 of
  // the sample rate, 9922.5 Hz, to stay below half the rate, and q must not be zero. Dividing by
  // a0 lets the filter step leave out a coefficient for y.
  static Biquad Make(double frequency, double q, int kind) {
    Biquad f;
    double w = 2 * kPi * std::min(frequency, kRate * 0.45) / kRate;
    double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    if (kind == 0) {
      f.b0_ = (1 - c) / 2 / a0;
      f.b1_ = (1 - c) / a0;
      f.b2_ = f.b0_;
    } else if (kind == 1) {
      // This form has a gain of 1 at the centre frequency whatever q is; q only sets how narrow
      // the band is.
      f.b0_ = alpha / a0;
      f.b1_ = 0;
      f.b2_ = -alpha / a0;
    } else {
      f.b0_ = (1 + c) / 2 / a0;
      f.b1_ = -(1 + c) / a0;
      f.b2_ = f.b0_;
    }
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
  }
  // The defaults pass the input through unchanged until Make sets the coefficients.
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The sample count is cut down, not rounded: 0.45 s gives 9922 samples, not 9922.5. The length
// must not be negative.
Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// Adds to what is already there without limiting the sum, so callers run Finish afterwards. The
// target grows if the sound reaches past its end: the last note of Fail runs to about 1.54 s in a
// buffer made for 1.45 s.
void MixInto(Samples& into, const Samples& what, double atSeconds, double gain = 1.0) {
  std::size_t start = static_cast<std::size_t>(atSeconds * kRate);
  if (into.size() < start + what.size()) into.resize(start + what.size(), 0.0);
  for (std::size_t i = 0; i < what.size(); ++i) into[start + i] += what[i] * gain;
}

/// Peak to `peak` of full scale, with short ramps at both ends so nothing clicks.
void Finish(Samples& s, double peak = 0.89) {
  // Removes any constant offset before the peak is measured; otherwise the offset would take up
  // part of the level.
  Biquad dc = Biquad::HighPass(25, 0.707);
  for (double& x : s) x = dc(x);
  double max = 0;
  for (double x : s) max = std::max(max, std::abs(x));
  // Silent or empty input is left as it is, which avoids dividing by zero.
  if (max > 0) {
    for (double& x : s) x *= peak / max;
  }
  // 110 samples, about 5 ms, or half of a very short sound so the two ramps can't overlap. They
  // run after the scaling, so a peak inside a ramp ends up lower than asked for.
  std::size_t ramp = std::min<std::size_t>(kRate / 200, s.size() / 2);
  for (std::size_t i = 0; i < ramp; ++i) {
    double g = static_cast<double>(i) / ramp;
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

/// What makes one fart different from another.
struct FartShape {
  double seconds = 0.6;
  // Both must be above zero, since the glide is a power of their ratio. Halfway through, the
  // defaults give the geometric mean, about 86.6 Hz.
  double pitchStart = 100, pitchEnd = 75;  // Hz, the flapping rate
  double wobbleDepth = 0.08, wobbleRate = 7;  // slow pitch wobble
  double jitter = 0.06;                       // period-to-period pitch roughness
  double pulseWidth = 0.45;                   // open part of each flap, of the period
  double noise = 0.35;                        // turbulence riding on each flap
  double sputter = 0.25;                      // chance a flap comes out weak
  double formant = 320, formantQ = 2.0;       // the body's resonance
  double brightness = 1400;                   // overall low-pass
  double wet = 0;                             // bubbly pops on top
  int bursts = 1;                             // >1: broken into puffs
  // With the default 0.6 s length the rise takes 0.02 s, and the tail covers the last quarter,
  // from 0.45 s on. The attack must not be zero because it is a divisor.
  double attack = 0.02, release = 0.25;       // of the whole, in seconds / fraction
};

// Each sample takes one path: a pulse oscillator plus noise goes through three parallel filters,
// bubbles are added if asked for, and the envelope shapes the sum. The same shape and seed give
// the same samples, as long as the order of random draws stays the same.
Samples Fart(const FartShape& shape, std::uint64_t seed) {
  Rng rng(seed);
  Samples out = Silence(shape.seconds);
  // The filters are made outside the loop because they carry history from sample to sample.
  Biquad body = Biquad::BandPass(shape.formant, shape.formantQ);
  Biquad low = Biquad::LowPass(shape.brightness, 0.9);
  Biquad air = Biquad::LowPass(shape.brightness * 1.6, 0.7);
  Biquad bubbleTone = Biquad::BandPass(shape.formant * 2.2, 6);
  double phase = 0, periodScale = 1, flapGain = 1;
  double wobblePhase = rng.Uniform() * 2 * kPi;
  // A leaky random walk: each sample adds a little noise and loses 0.2% of the value, so it
  // wanders slowly but can't grow beyond 10 in size.
  double drift = 0;
  double bubble = 0;
  const std::size_t n = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double p = t / shape.seconds;
    // Pitch falls (or rises) along the fart, wobbles, and drifts at random.
    drift += (rng.Noise() * 0.02 - drift * 0.002);
    double f = shape.pitchStart * std::pow(shape.pitchEnd / shape.pitchStart, p);
    f *= 1 + shape.wobbleDepth * std::sin(2 * kPi * shape.wobbleRate * t + wobblePhase) + 0.05 * drift;
    // The phase counts flaps: at 100 Hz it moves by about 0.0045 a sample, or 220.5 samples to a
    // flap. The scale multiplies the frequency, so a value above 1 makes the flap shorter.
    phase += f * periodScale / kRate;
    if (phase >= 1) {
      // Subtracting 1 keeps the overshoot for the next flap; resetting to zero would lower the
      // pitch slightly.
      phase -= 1;
      // Redrawn only when a new flap begins, so roughness and strength hold for a whole flap.
      periodScale = 1 + shape.jitter * rng.Noise();
      // Both branches draw once more, so the choice doesn't shift the random sequence. At 0.25,
      // about one flap in four comes out at 0.15 to 0.5 strength.
      flapGain = rng.Uniform() < shape.sputter ? rng.Range(0.15, 0.5) : rng.Range(0.8, 1.0);
    }
    // One flap: a rounded puff during the open part of the period, which is
    // what gives the buzz its many harmonics.
    double flap = 0;
    if (phase < shape.pulseWidth) {
      // The squared sine starts and ends at zero and peaks in the middle, at phase 0.225 for a
      // width of 0.45.
      double x = std::sin(kPi * phase / shape.pulseWidth);
      flap = x * x;
    }
    // The 0.25 keeps some hiss between flaps; at a flap's peak the noise is five times as strong.
    double turbulence = rng.Noise() * (0.25 + flap) * shape.noise;
    // A squared sine averages one half over the open part, so half the width is the flap's mean
    // over a period. Subtracting it centres the wave around zero.
    double v = flapGain * (flap - shape.pulseWidth * 0.5) + turbulence;
    double y = 1.4 * body(v) + 0.8 * low(v) + 0.25 * air(turbulence);
    if (shape.wet > 0) {
      // At a wetness of 1 this fires about 40 times a second. The level then halves roughly every
      // 86 samples, about 4 ms, so each pop is brief.
      if (rng.Uniform() < shape.wet * 40.0 / kRate) bubble = rng.Range(0.5, 1.0);
      bubble *= 0.992;
      y += bubbleTone(rng.Noise() * bubble) * 2.5 * shape.wet;
    }
    // Envelope: quick start, a swell, a tail that dies out.
    double env = std::min(1.0, t / shape.attack);
    double tail = 1 - shape.release;
    // Here p stays below 1, so the base of the power stays positive. With a release of 0 the
    // condition is never met and the division is skipped.
    if (p > tail) env *= std::pow(1 - (p - tail) / shape.release, 1.6);
    env *= 0.85 + 0.15 * std::sin(kPi * std::min(1.0, p * 1.3));
    if (shape.bursts > 1) {
      // Position within the current puff. Five bursts over 0.9 s give slots of 0.18 s, each
      // sounding for 0.126 s and silent for the rest.
      double q = std::fmod(p * shape.bursts, 1.0);
      env *= q < 0.7 ? std::sin(kPi * q / 0.7) : 0.0;
    }
    out[i] = y * env;
  }
  Finish(out);
  return out;
}

/// A tone with a few odd harmonics (square-ish, softer than a true square).
double Buzz(double phase) {
  return std::sin(2 * kPi * phase) + std::sin(6 * kPi * phase) / 3 + std::sin(10 * kPi * phase) / 5;
}

// The level falls to about 37% after each `decay` seconds, following a 3 ms fade-in against a
// click. The buzzy wave can exceed 1; the final scaling takes care of that.
Samples Note(double frequency, double seconds, double decay, bool buzzy) {
  Samples s = Silence(seconds);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    phase += frequency / kRate;
    double wave = buzzy ? Buzz(phase) : std::sin(2 * kPi * phase);
    s[i] = wave * std::exp(-t / decay) * std::min(1.0, t / 0.003);
  }
  return s;
}

/// A sine whose pitch glides exponentially from one frequency to another.
Samples Glide(double from, double to, double seconds, double decay) {
  Samples s = Silence(seconds);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The phase is summed up step by step because the frequency changes; multiplying the current
    // frequency by t would give the wrong pitch. Both ends must be above zero. From 620 to 85 Hz
    // the midpoint is about 230 Hz.
    phase += from * std::pow(to / from, t / seconds) / kRate;
    s[i] = std::sin(2 * kPi * phase) * std::exp(-t / decay) * std::min(1.0, t / 0.002);
  }
  return s;
}

// The generator comes by reference so its sequence carries on in the caller; the filter comes by
// value, so each burst works on its own copy of the history.
Samples NoiseBurst(Rng& rng, double seconds, double decay, Biquad filter) {
  Samples s = Silence(seconds);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    s[i] = filter(rng.Noise()) * std::exp(-t / decay);
  }
  return s;
}

Samples Coin() {
  Samples s = Silence(0.36);
  MixInto(s, Note(987.77, 0.08, 0.2, true), 0.0, 0.6);   // B5
  // Enters 5 ms before the first note ends, so there is no gap between them.
  MixInto(s, Note(1318.5, 0.28, 0.09, true), 0.075, 0.6);  // E6
  Finish(s, 0.8);
  return s;
}

Samples PickUp() {
  Samples s = Silence(0.42);
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
  // Notes start 55 ms apart but last 0.2 s, so they overlap. Each rings longer than the one
  // before, with decays from 0.07 to 0.16 s.
  for (int k = 0; k < 4; ++k) MixInto(s, Note(notes[k], 0.2, 0.07 + 0.03 * k, false), 0.055 * k, 0.5);
  Finish(s, 0.8);
  return s;
}

/// The clear: a bright rising arpeggio that lands on a held chord, with sparkles on top.
Samples Jingle() {
  Rng rng(0x6a69);
  Samples s = Silence(1.5);
  const double run[] = {523.25, 659.25, 783.99, 1046.5};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) MixInto(s, Note(run[k], 0.3, 0.12, true), 0.09 * k, 0.45);
  const double chord[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};  // C major, held
  // The last run note starts at 0.27 s, so the chord at 0.38 s comes in while it still rings.
  for (double f : chord) MixInto(s, Note(f, 1.1, 0.45, false), 0.38, 0.3);
  MixInto(s, Note(130.81, 0.9, 0.3, true), 0.38, 0.35);  // C3 underneath
  for (int k = 0; k < 10; ++k) {
    MixInto(s, Note(rng.Range(2600, 4200), 0.08, 0.025, false), 0.4 + 0.08 * k, 0.12);
  }
  Finish(s, 0.8);
  return s;
}

/// The failure: a sad trombone, three short falling notes and a long wobbling last one.
Samples Fail() {
  Samples s = Silence(1.45);
  const double notes[] = {392.0, 370.0, 349.2, 329.6};  // G4 F#4 F4 E4
  double at = 0;
  for (int k = 0; k < 4; ++k) {
    double seconds = k < 3 ? 0.24 : 0.7;
    Samples note = Silence(seconds);
    // The cut-off alternates between 900 and 1400 Hz from note to note, which changes the vowel of
    // the horn.
    Biquad wah = Biquad::LowPass(900 + 500 * (k % 2), 1.4);
    double phase = 0;
    for (std::size_t i = 0; i < note.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      // Only the last note wobbles, by 2.5% six times a second, fading in over 0.2 s.
      double vibrato = k < 3 ? 0 : 0.025 * std::sin(2 * kPi * 6 * t) * std::min(1.0, t / 0.2);
      // The half puts each note an octave below the table: 392 Hz sounds at 196 Hz.
      phase += notes[k] * 0.5 * (1 + vibrato) / kRate;
      double envelope = std::min(1.0, t / 0.02) * std::min(1.0, (seconds - t) / 0.08);
      note[i] = wah(Buzz(phase)) * envelope;
    }
    MixInto(s, note, at, 1.0);
    at += seconds + 0.04;
  }
  Finish(s, 0.75);
  return s;
}

Samples KnockOut() {
  Rng rng(0x6b6f);
  Samples s = Silence(0.62);
  MixInto(s, Glide(620, 85, 0.22, 0.09), 0.0, 1.0);  // the bonk
  MixInto(s, NoiseBurst(rng, 0.08, 0.015, Biquad::LowPass(900, 0.8)), 0.0, 0.8);
  // A falling, wobbling whistle: seeing stars.
  Samples whistle = Silence(0.4);
  double phase = 0;
  for (std::size_t i = 0; i < whistle.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Falls from 1100 to 330 Hz over the 0.4 s, with an 11 Hz wobble of 4%.
    double f = 1100 * std::pow(0.3, t / 0.4) * (1 + 0.04 * std::sin(2 * kPi * 11 * t));
    phase += f / kRate;
    whistle[i] = std::sin(2 * kPi * phase) * std::sin(kPi * t / 0.4);
  }
  MixInto(s, whistle, 0.2, 0.35);
  Finish(s);
  return s;
}

Samples Kiss() {
  Rng rng(0x6b69);
  Samples s = Silence(0.34);
  // "Mwa": a voiced chirp through a mouth-like resonance.
  Samples mwa = Silence(0.2);
  Biquad mouth = Biquad::BandPass(950, 2.5);
  double phase = 0;
  for (std::size_t i = 0; i < mwa.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch rises in a straight line from 230 to 490 Hz.
    phase += (230 + 260 * t / 0.2) / kRate;
    // Keeping the positive half and cubing it leaves one narrow pulse per cycle, rich in harmonics
    // for the filter to shape.
    double pulse = std::pow(std::max(0.0, std::sin(2 * kPi * phase)), 3.0);
    mwa[i] = mouth(pulse + 0.1 * rng.Noise()) * std::sin(kPi * t / 0.2);
  }
  MixInto(s, mwa, 0.0, 1.0);
  // The smack: a short bright click with a ping.
  MixInto(s, NoiseBurst(rng, 0.03, 0.004, Biquad::HighPass(2500, 0.9)), 0.19, 0.9);
  MixInto(s, Note(2300, 0.08, 0.012, false), 0.19, 0.25);
  Finish(s, 0.85);
  return s;
}

Samples Bite() {
  Rng rng(0x6269);
  Samples s = Silence(0.34);
  for (int k = 0; k < 2; ++k) {
    double at = 0.12 * k;
    // Crunch: sparse crackles through a chewy band.
    Samples crunch = Silence(0.09);
    // The second bite is centred at 1300 Hz instead of 1600, so it sounds duller.
    Biquad band = Biquad::BandPass(1600 - 300 * k, 1.2);
    for (std::size_t i = 0; i < crunch.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      // About 8% of the samples are ten times louder than the rest. Both branches draw once, which
      // keeps the sequence in step.
      double grain = rng.Uniform() < 0.08 ? rng.Noise() * 3 : rng.Noise() * 0.3;
      crunch[i] = band(grain) * std::exp(-t / 0.03);
    }
    MixInto(s, crunch, at, 1.0);
    MixInto(s, Glide(160, 70, 0.08, 0.03), at, 0.6);  // the jaw
  }
  Finish(s);
  return s;
}

Samples Confetti() {
  Rng rng(0x636f);
  Samples s = Silence(0.95);
  MixInto(s, NoiseBurst(rng, 0.06, 0.012, Biquad::BandPass(1100, 0.8)), 0.0, 1.6);  // the pop
  MixInto(s, Glide(300, 120, 0.05, 0.02), 0.0, 0.5);
  for (int k = 0; k < 28; ++k) {
    double at = rng.Range(0.05, 0.8);
    double f = rng.Range(2800, 6200);
    // Drawn one by one: the order of a call's arguments differs between compilers.
    double gain = rng.Range(0.08, 0.22) * (1 - at);
    double decay = rng.Range(0.012, 0.03);
    // Later pieces are quieter: a drawn gain of 0.22 at 0.8 s becomes 0.044.
    MixInto(s, Note(f, 0.07, decay, false), at, gain);
  }
  Finish(s, 0.8);
  return s;
}

Samples Button() {
  Rng rng(0x6275);
  Samples s = Silence(0.07);
  MixInto(s, Note(1150, 0.06, 0.012, false), 0.0, 0.8);
  MixInto(s, NoiseBurst(rng, 0.006, 0.0015, Biquad::HighPass(3000, 0.8)), 0.0, 0.5);
  Finish(s, 0.7);
  return s;
}

Samples Punch() {
  Rng rng(0x7075);
  Samples s = Silence(0.26);
  MixInto(s, Glide(170, 45, 0.2, 0.07), 0.0, 1.0);
  MixInto(s, NoiseBurst(rng, 0.06, 0.012, Biquad::LowPass(2600, 0.8)), 0.0, 0.9);
  Finish(s);
  return s;
}

// Writes a 44-byte header followed by the samples. Values beyond full scale are clamped before the
// conversion, as they would not fit 16 bits.
bool WriteWav(const std::filesystem::path& file, const Samples& samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double v = std::clamp(samples[i], -1.0, 1.0) * 32767.0;
    pcm[i] = static_cast<std::int16_t>(std::lround(v));
  }
  // Bytes go out one at a time, lowest first, so the file is the same whatever the machine's own
  // byte order.
  auto u32 = [](std::ofstream& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out.put(static_cast<char>((v >> (8 * b)) & 0xff));
  };
  auto u16 = [](std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  out.write("RIFF", 4);
  // The size field leaves out the first 8 bytes of the 44-byte header. The button's 1543 samples
  // take 3086 bytes, so 3122 is written.
  u32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);  // PCM
  u16(out, 1);  // mono
  u32(out, kRate);
  u32(out, kRate * 2);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, bytes);
  // The cast wraps negative values to two's complement: -1 is written as 0xffff.
  for (std::int16_t v : pcm) u16(out, static_cast<std::uint16_t>(v));
  return static_cast<bool>(out);
}

// The name becomes the file name without its extension; nothing is synthesised until `make` is
// called.
struct Sound {
  const char* name;
  std::function<Samples()> make;
};

std::vector<Sound> Catalogue() {
  std::vector<Sound> sounds;
  // Shape and seed are captured by value because the shapes are locals that are gone when the
  // stored function runs.
  auto fart = [&](const char* name, FartShape shape, std::uint64_t seed) {
    sounds.push_back({name, [shape, seed] { return Fart(shape, seed); }});
  };
  FartShape quick;
  quick.seconds = 0.45;
  quick.pitchStart = 115;
  quick.pitchEnd = 80;
  fart("fart_short", quick, 101);

  FartShape longOne;
  longOne.seconds = 1.3;
  longOne.pitchStart = 95;
  longOne.pitchEnd = 58;
  longOne.wobbleDepth = 0.14;
  longOne.wobbleRate = 5;
  longOne.release = 0.35;
  fart("fart_long", longOne, 102);

  FartShape squeak;
  squeak.seconds = 0.7;
  squeak.pitchStart = 240;
  squeak.pitchEnd = 330;
  squeak.pulseWidth = 0.3;
  squeak.noise = 0.15;
  squeak.formant = 700;
  squeak.formantQ = 3;
  squeak.brightness = 2600;
  squeak.wobbleDepth = 0.1;
  squeak.wobbleRate = 9;
  fart("fart_squeak", squeak, 103);

  FartShape wet;
  wet.seconds = 0.85;
  wet.pitchStart = 92;
  wet.pitchEnd = 68;
  wet.noise = 0.7;
  wet.sputter = 0.45;
  wet.jitter = 0.12;
  wet.wet = 1.0;
  wet.formant = 260;
  fart("fart_wet", wet, 104);

  FartShape deep;
  deep.seconds = 0.95;
  deep.pitchStart = 58;
  deep.pitchEnd = 44;
  deep.pulseWidth = 0.55;
  deep.formant = 200;
  deep.brightness = 900;
  deep.wobbleDepth = 0.06;
  deep.wobbleRate = 4;
  fart("fart_deep", deep, 105);

  FartShape sputter;
  sputter.seconds = 0.9;
  sputter.pitchStart = 120;
  sputter.pitchEnd = 85;
  sputter.bursts = 5;
  sputter.sputter = 0.35;
  sputter.noise = 0.45;
  fart("fart_sputter", sputter, 106);

  // The fever fart: long and triumphant, rising before it sinks, with a second
  // voice a fifth above.
  sounds.push_back({"fart_fever", [] {
                      FartShape low;
                      low.seconds = 1.8;
                      low.pitchStart = 80;
                      low.pitchEnd = 62;
                      low.wobbleDepth = 0.18;
                      low.wobbleRate = 3.5;
                      low.formant = 380;
                      low.brightness = 1800;
                      low.release = 0.3;
                      FartShape high = low;
                      // The voices start at 120 against 80 Hz, a ratio of 1.5, and spread apart as
                      // this one rises while the other sinks.
                      high.pitchStart = 120;
                      high.pitchEnd = 150;
                      high.pulseWidth = 0.35;
                      high.noise = 0.2;
                      high.formant = 600;
                      high.wobbleRate = 6;
                      Samples s = Fart(low, 107);
                      MixInto(s, Fart(high, 108), 0.0, 0.45);
                      // Both voices were already scaled to 0.89, so their sum can pass full scale
                      // and has to be scaled again.
                      Finish(s);
                      return s;
                    }});
  sounds.push_back({"coin", Coin});
  sounds.push_back({"pickup", PickUp});
  sounds.push_back({"knockout", KnockOut});
  sounds.push_back({"kiss", Kiss});
  sounds.push_back({"bite", Bite});
  sounds.push_back({"confetti", Confetti});
  sounds.push_back({"button", Button});
  sounds.push_back({"jingle", Jingle});
  sounds.push_back({"fail", Fail});
  sounds.push_back({"punch", Punch});
  return sounds;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"soundgen: synthesises the game's sound effects into WAV files"};
  std::filesystem::path out = std::filesystem::path(FARTGAME_SOURCE_ASSETS_DIR) / "Sounds";
  app.add_option("--out", out, "Folder to write the WAV files to (default: the source tree's assets/Sounds)");
  CLI11_PARSE(app, argc, argv);
  std::error_code ec;
  // The error code overload doesn't throw; a folder that can't be made shows up below as failed
  // writes.
  std::filesystem::create_directories(out, ec);
  int failures = 0;
  for (auto& sound : Catalogue()) {
    auto file = out / (std::string(sound.name) + ".wav");
    Samples samples = sound.make();
    if (!WriteWav(file, samples)) {
      std::fprintf(stderr, "soundgen: could not write %s\n", file.c_str());
      // One failed file doesn't stop the others, but the program then exits with 1.
      ++failures;
      continue;
    }
    std::printf("%-14s %5.2f s  %s\n", sound.name, static_cast<double>(samples.size()) / kRate, file.c_str());
  }
  return failures == 0 ? 0 : 1;
}
