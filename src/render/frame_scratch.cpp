#include "render/frame_scratch.hpp"

#include <new>

namespace kelvorande {

namespace {

const cairo_user_data_key_t SCRATCH_KEY{};

void release(void* scratch)
{
  delete static_cast<FrameScratch*>(scratch);
}

} // namespace

FrameScratch* frame_scratch(cairo_t* cr) noexcept
{
  cairo_surface_t* surface = cairo_get_target(cr);
  if (auto* s = static_cast<FrameScratch*>(cairo_surface_get_user_data(surface, &SCRATCH_KEY))) {
    return s;
  }
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  auto* s = new (std::nothrow)
    FrameScratch(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  if (s == nullptr) {
    return nullptr;
  }
  if (!s->raster.ok() ||
      cairo_surface_set_user_data(surface, &SCRATCH_KEY, s, release) != CAIRO_STATUS_SUCCESS) {
    delete s;
    return nullptr;
  }
  return s;
}

} // namespace kelvorande
