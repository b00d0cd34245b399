// SPDX-License-Identifier: ISC
// What the fuzz targets share: an instance that draws off screen, a meter file of their own, and
// the checks that must hold after every step.
#pragma once

#include "host/instance.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvorande::fuzz {

// Reports the broken invariant and aborts, which libFuzzer records as a crash with its input.
void require(bool ok, const char* what);

// The bits of a float, so NaN compares equal to the same NaN.
uint32_t bits(float value);

// A zero-filled instance with the parameter defaults and an off-screen image at `scale`; no X.
class FuzzUi {
public:
  explicit FuzzUi(double scale);
  ~FuzzUi();
  FuzzUi(const FuzzUi&)            = delete;
  FuzzUi& operator=(const FuzzUi&) = delete;

  UiInstance& ui;
};

// hist_pos 0..599, hist_count 0..600, and while the ring fills, the position equals the count.
void check_ring(const UiInstance& ui);

// Renders one frame; the context must still be usable afterwards.
void render_and_check(UiInstance& ui);

// A meter snapshot file in a private temporary directory, removed at exit.
class TempMeterFile {
public:
  TempMeterFile();
  ~TempMeterFile();
  TempMeterFile(const TempMeterFile&)            = delete;
  TempMeterFile& operator=(const TempMeterFile&) = delete;

  const char* path() const { return path_.c_str(); }
  // Replaces the content with exactly these bytes.
  void write(const uint8_t* data, size_t size) const;
  void remove() const;

private:
  std::string dir_;
  std::string path_;
};

// The lowest free descriptor number: it grows if a step leaves a descriptor open.
int lowest_free_descriptor();

} // namespace kelvorande::fuzz
