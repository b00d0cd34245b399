// SPDX-License-Identifier: ISC
// A synthetic programme for the preview: a music-like source and a rhythmic, spoken-word-like key.
#pragma once

#include <cstdint>

namespace kelvorande {

class Programme {
public:
  explicit Programme(double sample_rate);

  // Fills one block of stereo source and stereo key.
  void render(float* source_l, float* source_r, float* key_l, float* key_r, uint32_t frames);

private:
  float  next_noise();
  double rate_;
  double t_ = 0; // seconds since the start
  // A phrase is a run of syllables followed by a pause; each syllable has its own length and pitch.
  double   syllable_end_ = 0;
  double   syllable_len_ = 0;
  double   syllable_hz_  = 0;
  bool     in_pause_     = true;
  int      syllables_    = 0;
  double   phase_voice_  = 0;
  double   phase_chord_[3]{};
  double   phase_bass_ = 0;
  float    noise_lp_   = 0;
  uint32_t seed_       = 0x2545f491u;
};

} // namespace kelvorande
