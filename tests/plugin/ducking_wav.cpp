// SPDX-License-Identifier: ISC
// The offline host test's signal tool. `generate IN.wav` writes a 4-channel programme (source L/R,
// key L/R) with a key burst in the middle; `check IN.wav OUT.wav AMOUNT_DB` compares the host's
// stereo output with it: the source must come through untouched before the burst, lowered by the
// amount (within 0.5 dB) during it and restored after it.
#include "wav_io.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

using kelvorande::test::read_wav;
using kelvorande::test::Wav;
using kelvorande::test::write_wav;

namespace {

constexpr uint32_t RATE      = 48000;
constexpr double   SECONDS   = 7.0;
constexpr double   BURST_ON  = 2.0;
constexpr double   BURST_OFF = 4.0;

// Measuring windows, clear of the attack, the key's hold and a default release.
constexpr double BEFORE[2] = { 0.5, 1.9 };
constexpr double DURING[2] = { 2.5, 3.9 };
constexpr double AFTER[2]  = { 6.0, 6.9 };

constexpr double TOLERANCE_DB = 0.5;

double sine(double amplitude, double hz, double t)
{
  return amplitude * std::sin(2.0 * std::numbers::pi * hz * t);
}

int generate(const std::string& path)
{
  Wav wav;
  wav.rate          = RATE;
  wav.channels      = 4;
  const auto frames = static_cast<size_t>(SECONDS * RATE);
  wav.samples.reserve(frames * 4);
  for (size_t i = 0; i < frames; ++i) {
    const double t   = static_cast<double>(i) / RATE;
    const bool   key = t >= BURST_ON && t < BURST_OFF;
    wav.samples.push_back(static_cast<float>(sine(0.5, 440.0, t)));  // source L, -6 dB
    wav.samples.push_back(static_cast<float>(sine(0.25, 660.0, t))); // source R, -12 dB
    wav.samples.push_back(key ? static_cast<float>(sine(0.25, 200.0, t - BURST_ON)) : 0.0f);
    wav.samples.push_back(key ? static_cast<float>(sine(0.25, 300.0, t - BURST_ON)) : 0.0f);
  }
  if (!write_wav(path, wav)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

double rms_db(const Wav& wav, unsigned channel, const double (&window)[2])
{
  const auto first = static_cast<size_t>(window[0] * wav.rate);
  const auto last  = static_cast<size_t>(window[1] * wav.rate);
  double     sum   = 0.0;
  for (size_t i = first; i < last; ++i) {
    sum += static_cast<double>(wav.at(i, channel)) * wav.at(i, channel);
  }
  return 10.0 * std::log10(sum / static_cast<double>(last - first) + 1e-30);
}

bool near(const char* what, unsigned channel, double got, double want)
{
  const bool ok = std::fabs(got - want) <= TOLERANCE_DB;
  std::printf("%-28s ch %u: %8.3f dB, want %8.3f dB %s\n", what, channel, got, want,
              ok ? "ok" : "FAIL");
  return ok;
}

int check(const std::string& in_path, const std::string& out_path, double amount_db)
{
  Wav         in, out;
  std::string error;
  if (!read_wav(in_path, &in, &error) || !read_wav(out_path, &out, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (out.channels != 2 || out.rate != in.rate || out.frames() != in.frames()) {
    std::fprintf(stderr, "output is %u channels, %u Hz, %zu frames; want 2, %u, %zu\n",
                 out.channels, out.rate, out.frames(), in.rate, in.frames());
    return 1;
  }
  bool ok = true;
  for (unsigned ch = 0; ch < 2; ++ch) {
    const double source = rms_db(in, ch, BEFORE);
    const double before = rms_db(out, ch, BEFORE);
    ok &= near("before the burst (= source)", ch, before, source);
    ok &= near("during the burst", ch, rms_db(out, ch, DURING), before - amount_db);
    ok &= near("after the burst", ch, rms_db(out, ch, AFTER), before);
  }
  return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) {
    return generate(argv[2]);
  }
  if (mode == "check" && argc == 5) {
    return check(argv[2], argv[3], std::atof(argv[4]));
  }
  std::fprintf(stderr, "usage: %s generate IN.wav | check IN.wav OUT.wav AMOUNT_DB\n", argv[0]);
  return 2;
}
