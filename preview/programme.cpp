// SPDX-License-Identifier: ISC
#include "programme.hpp"

#include <cmath>

namespace kelvorande {

namespace {
constexpr double TWO_PI = 6.283185307179586;
// A slow chord progression (Hz of three voices) and its bass, four seconds per chord.
constexpr double CHORDS[4][3] = { { 261.63, 329.63, 392.00 },
                                  { 220.00, 261.63, 329.63 },
                                  { 174.61, 220.00, 261.63 },
                                  { 196.00, 246.94, 293.66 } };
constexpr double BASS[4]      = { 65.41, 55.00, 43.65, 49.00 };
} // namespace

Programme::Programme(double sample_rate)
  : rate_(sample_rate)
{
}

float Programme::next_noise()
{
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(static_cast<int32_t>(seed_)) / 2147483648.0f;
}

void Programme::render(float* source_l, float* source_r, float* key_l, float* key_r,
                       uint32_t frames)
{
  const double dt = 1.0 / rate_;
  for (uint32_t i = 0; i < frames; ++i, t_ += dt) {
    // Music: a soft pad with a slow swell and a bass pulse on every beat (120 bpm).
    const int    chord = static_cast<int>(t_ / 4.0) % 4;
    const double swell = 0.75 + 0.25 * std::sin(TWO_PI * 0.1 * t_);
    double       pad   = 0;
    for (int v = 0; v < 3; ++v) {
      phase_chord_[v] += TWO_PI * CHORDS[chord][v] * dt;
      pad += std::sin(phase_chord_[v] + 0.3 * std::sin(phase_chord_[v] * 0.5));
    }
    const double beat = std::fmod(t_, 0.5);
    phase_bass_ += TWO_PI * BASS[chord] * dt;
    const double bass  = std::sin(phase_bass_) * std::exp(-beat * 6.0);
    const double music = 0.09 * swell * pad + 0.25 * bass;
    source_l[i]        = static_cast<float>(music * 1.0);
    source_r[i]        = static_cast<float>(music * 0.92);

    // Voice: phrases of syllables (120 to 260 ms each) with pauses between phrases.
    if (t_ >= syllable_end_) {
      if (in_pause_ || syllables_ == 0) {
        in_pause_  = false;
        syllables_ = 4 + static_cast<int>((next_noise() + 1.0f) * 4.0f);
      }
      --syllables_;
      syllable_len_ = 0.12 + 0.07 * (next_noise() + 1.0f);
      syllable_hz_  = 110.0 + 25.0 * next_noise();
      if (syllables_ == 0) {
        in_pause_     = true;
        syllable_len_ = 0.9 + 0.6 * (next_noise() + 1.0f); // the pause after the phrase
      }
      syllable_end_ = t_ + syllable_len_;
    }
    double voice = 0;
    if (!in_pause_) {
      const double pos = 1.0 - (syllable_end_ - t_) / syllable_len_; // 0..1 through the syllable
      const double env = std::sin(3.141592653589793 * pos);
      phase_voice_ += TWO_PI * syllable_hz_ * dt;
      // A buzzy glottal tone with a breathy noise part.
      noise_lp_ += 0.2f * (next_noise() - noise_lp_);
      voice = env * env *
              (0.35 * std::sin(phase_voice_) + 0.15 * std::sin(3 * phase_voice_) +
               0.1 * std::sin(5 * phase_voice_) + 0.25 * noise_lp_);
    }
    key_l[i] = static_cast<float>(voice);
    key_r[i] = static_cast<float>(voice);
  }
}

} // namespace kelvorande
