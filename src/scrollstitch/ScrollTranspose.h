#pragma once

// Turns an image on its side so that sideways scrolling can be stitched by the vertical machinery
// and the stitched result turned back: pixel (x, y) of the input is pixel (y, x) of the output.

#include "scrollstitch/ScrollImage.h"

namespace tulvo::ScrollTranspose {

// The transposed image, height x width pixels, R, G, B, A order with packed rows whatever the
// input's order; null when the image is not valid.
ScrollImageRef transposed(const ScrollImage& image);

} // namespace tulvo::ScrollTranspose
