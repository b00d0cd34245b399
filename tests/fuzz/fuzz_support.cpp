// SPDX-License-Identifier: ISC
#include "fuzz_support.hpp"

#include "host/ports.hpp"
#include "render/canvas.hpp"
#include "render/draw.hpp"
#include "render/frame_scratch.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelvorande::fuzz {

// Support for fuzz targets: a drawable UI without a window, a temporary meter file, and checks on
// both. A broken check goes through require, which aborts so that the fuzzer records a crash.
// FuzzUi owns a heap-allocated UiInstance with its cairo image and context, which render_and_check
// draws into and then inspects for errors.
void require(bool ok, const char* what)
{
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Copies the representation, so that 0.0 and -0.0 differ and identical NaNs match, unlike with ==.
uint32_t bits(float value)
{
  uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

namespace {

UiInstance& new_instance(double scale)
{
  auto* ui = new UiInstance{};
  set_parameter_defaults(*ui);
  ui->scale       = scale;
  // Adding 0.5 before truncation rounds to the nearest pixel: 150.6 becomes 151.
  const int w     = static_cast<int>(CANVAS_W * scale + 0.5);
  const int h     = static_cast<int>(CANVAS_H * scale + 0.5);
  ui->img_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  ui->img_cr      = cairo_create(ui->img_surface);
  // Lets drawing code keep using unscaled canvas units.
  cairo_scale(ui->img_cr, scale, scale);
  return *ui;
}

} // namespace

FuzzUi::FuzzUi(double scale)
  : ui(new_instance(scale))
{
}

FuzzUi::~FuzzUi()
{
  // Must come before the delete, as it works on the instance.
  release_frame_scratch(ui);
  cairo_destroy(ui.img_cr);
  cairo_surface_destroy(ui.img_surface);
  delete &ui;
}

void check_ring(const UiInstance& ui)
{
  require(ui.hist_pos >= 0 && ui.hist_pos < HISTORY_LEN, "hist_pos in 0..599");
  require(ui.hist_count >= 0 && ui.hist_count <= HISTORY_LEN, "hist_count in 0..600");
  // After 5 entries the position must be 5; once the count reaches 600, any position in range is
  // valid.
  require(ui.hist_count == HISTORY_LEN || ui.hist_pos == ui.hist_count,
          "a filling ring writes at its count");
}

void render_and_check(UiInstance& ui)
{
  render_frame(ui, ui);
  require(cairo_status(ui.img_cr) == CAIRO_STATUS_SUCCESS, "the frame's context is not in error");
  require(cairo_surface_status(ui.img_surface) == CAIRO_STATUS_SUCCESS,
          "the image is not in error");
}

TempMeterFile::TempMeterFile()
{
  // A writable array, because mkdtemp replaces the X characters in place.
  char templ[] = "/tmp/kelvorande-fuzz-XXXXXX";
  require(mkdtemp(templ) != nullptr, "a temporary directory");
  dir_  = templ;
  path_ = dir_ + "/meters.dat";
}

TempMeterFile::~TempMeterFile()
{
  // rmdir only removes an empty directory, so the file goes first.
  remove();
  rmdir(dir_.c_str());
}

void TempMeterFile::write(const uint8_t* data, size_t size) const
{
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  require(fd >= 0, "the meter file opens for writing");
  size_t done = 0;
  // A write may take only part of the bytes; empty input skips the loop and leaves an empty file.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    require(n > 0, "the meter file takes the bytes");
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void TempMeterFile::remove() const
{
  unlink(path_.c_str());
}

// POSIX open returns the lowest unused number, so a higher result on a later call reveals a
// descriptor left open in between.
int lowest_free_descriptor()
{
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  require(fd >= 0, "/dev/null opens");
  close(fd);
  return fd;
}

} // namespace kelvorande::fuzz
