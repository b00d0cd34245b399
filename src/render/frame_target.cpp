// SPDX-License-Identifier: ISC
#include "render/frame_target.hpp"

#include "render/frame_scratch.hpp"

namespace kelvorande {

namespace {

bool made(cairo_surface_t* surface) noexcept
{
  return surface != nullptr && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

bool made(cairo_t* cr) noexcept
{
  return cr != nullptr && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// The off-screen image shares its memory with the X server where it can (MIT-SHM on a local
// display): presenting it then copies nothing on our side. Elsewhere (a remote display, no
// extension, the segment refused) cairo hands back a plain image. Drawing into it waits,
// through cairo_surface_flush, until the server has read the last frame.
//
// The shared image is made a little wider than the window, to a whole number of cache lines per
// row, and img_surface is a view of its pixels at the window's size: the frame is then written
// line by line, no line shared by two rows (the window's own width, 7200 bytes at scale 2, is
// half a line off). The columns beyond the window are never shown.
void create_images(FrameTarget& t, int width, int height)
{
  constexpr int    LINE_PIXELS = 16;
  const int        padded      = (width + LINE_PIXELS - 1) / LINE_PIXELS * LINE_PIXELS;
  cairo_surface_t* shown =
    cairo_surface_create_similar_image(t.win_surface, CAIRO_FORMAT_RGB24, padded, height);
  if (shown != nullptr && cairo_surface_status(shown) == CAIRO_STATUS_SUCCESS &&
      cairo_surface_get_type(shown) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_surface_t* view =
      cairo_image_surface_create_for_data(cairo_image_surface_get_data(shown), CAIRO_FORMAT_RGB24,
                                          width, height, cairo_image_surface_get_stride(shown));
    if (cairo_surface_status(view) == CAIRO_STATUS_SUCCESS) {
      t.shown_surface = shown;
      t.img_surface   = view;
      return;
    }
    cairo_surface_destroy(view);
  }
  if (shown != nullptr) {
    cairo_surface_destroy(shown);
  }
  t.img_surface =
    cairo_surface_create_similar_image(t.win_surface, CAIRO_FORMAT_RGB24, width, height);
}

} // namespace

bool open_frame_target(FrameTarget& t, cairo_surface_t* window_surface, int width, int height,
                       double scale) noexcept
{
  // cairo hands back an object in error rather than none when it cannot make one; each is checked
  // before the next is made from it.
  t.win_surface = window_surface;
  if (!made(t.win_surface)) {
    return false;
  }
  t.win_cr = cairo_create(t.win_surface);
  if (!made(t.win_cr)) {
    return false;
  }
  create_images(t, width, height);
  if (!made(t.img_surface) || cairo_surface_get_type(t.img_surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return false;
  }
  t.img_cr = cairo_create(t.img_surface);
  if (!made(t.img_cr)) {
    return false;
  }
  cairo_scale(t.img_cr, scale, scale);
  return cairo_status(t.img_cr) == CAIRO_STATUS_SUCCESS;
}

void release_frame_target(FrameTarget& t) noexcept
{
  // The image may be memory shared with the X server: wait until the server has read the last
  // frame, or cairo keeps a record of the pending read that it never frees.
  cairo_surface_t* shared = t.shown_surface != nullptr ? t.shown_surface : t.img_surface;
  if (shared != nullptr) {
    cairo_surface_flush(shared);
  }
  release_frame_scratch(t);
  if (t.img_cr != nullptr) {
    cairo_destroy(t.img_cr);
  }
  if (t.img_surface != nullptr) {
    cairo_surface_destroy(t.img_surface); // the view first, then the image it shows
  }
  if (t.shown_surface != nullptr) {
    cairo_surface_destroy(t.shown_surface);
  }
  if (t.win_cr != nullptr) {
    cairo_destroy(t.win_cr);
  }
  if (t.win_surface != nullptr) {
    cairo_surface_destroy(t.win_surface);
  }
  t = FrameTarget{};
}

} // namespace kelvorande
