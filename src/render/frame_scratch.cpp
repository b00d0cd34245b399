// SPDX-License-Identifier: ISC
#include "render/frame_scratch.hpp"

#include "host/instance.hpp"
#include "render/draw.hpp"

#include <cairo.h>
#include <new>

namespace kelvorande {

// Makes the frame's scratch on demand and keeps it in the instance; a failure leaves the field
// null, so the next call tries again.
FrameScratch* frame_scratch(UiInstance& ui) noexcept
{
  if (ui.frame_scratch != nullptr) {
    // The image's size is not compared again, so a resized image needs release_frame_scratch
    // first.
    return ui.frame_scratch;
  }
  cairo_surface_t* image = ui.img_surface;
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  auto* s = new (std::nothrow)
    FrameScratch(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
  if (s != nullptr && !s->raster.ok()) {
    delete s;
    s = nullptr;
  }
  ui.frame_scratch = s;
  return s;
}

void release_frame_scratch(UiInstance& ui) noexcept
{
  delete ui.frame_scratch;
  ui.frame_scratch = nullptr;
}

} // namespace kelvorande
