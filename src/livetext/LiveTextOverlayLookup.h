#pragma once

// Finding the Live Text overlay of a view that shows an image.

#include <QWidget>

namespace tulvo {

class ImageAnalysisOverlayView;

namespace LiveTextOverlayLookup {

// The first overlay in the tree under `view`, depth first, each widget before its children and
// children in their order; `view` itself when it is one; none without a view or an overlay.
ImageAnalysisOverlayView* first(QWidget* view);

} // namespace LiveTextOverlayLookup

} // namespace tulvo
