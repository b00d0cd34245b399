// SPDX-License-Identifier: ISC
#include "render/frame_scratch.hpp"

#include "render/frame_target.hpp"

#include <cairo.h>
#include <new>

namespace kelvorande {

FrameScratch* frame_scratch(FrameTarget& t) noexcept
{
  if (t.frame_scratch != nullptr) {
    return t.frame_scratch;
  }
  cairo_surface_t* image = t.img_surface;
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  auto* s = new (std::nothrow)
    FrameScratch(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
  // The constructor cannot report failure, so ok() is asked here; a scratch without its buffers is
  // dropped whole.
  if (s != nullptr && !s->raster.ok()) {
    delete s;
    s = nullptr;
  }
  // After a failure this stores null, so the next call tries again.
  t.frame_scratch = s;
  return s;
}

void release_frame_scratch(FrameTarget& t) noexcept
{
  delete t.frame_scratch;
  // Cleared so that a second release does nothing and frame_scratch can make a new one.
  t.frame_scratch = nullptr;
}

} // namespace kelvorande
