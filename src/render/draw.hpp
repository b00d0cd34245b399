// SPDX-License-Identifier: ISC
// One frame: composed off screen in full, then presented in one paint.
#pragma once

namespace kelvorande {

struct UiInstance;

// Renders the whole frame into img_cr (needs only img_surface and img_cr, so tests can draw
// without X).
void render_frame(UiInstance& ui) noexcept;

// Copies the finished image onto the window, pixel for pixel.
void present(UiInstance& ui) noexcept;

// render_frame, then present.
void draw(UiInstance& ui) noexcept;

// Releases the frame's working memory (made with the first frame for the image's size); before
// the images are released, and wherever they are.
void release_frame_scratch(UiInstance& ui) noexcept;

} // namespace kelvorande
