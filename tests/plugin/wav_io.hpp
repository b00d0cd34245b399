// SPDX-License-Identifier: ISC
// A small WAV reader and writer for the offline host test: 32-bit float out; 16/24/32-bit PCM
// and 32-bit float (plain or extensible) in, little-endian as the format is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvorande::test {

struct Wav {
  uint32_t           rate     = 0;
  uint16_t           channels = 0;
  std::vector<float> samples; // interleaved

  size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
  float  at(size_t frame, unsigned channel) const { return samples[frame * channels + channel]; }
};

bool write_wav(const std::string& path, const Wav& wav);

// False with the reason in *error when the file is missing, not a WAV or of a sample format
// not listed above.
bool read_wav(const std::string& path, Wav* wav, std::string* error);

} // namespace kelvorande::test
