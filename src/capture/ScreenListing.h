#pragma once

// The displays as the capture side needs them for the pixel density of a capture: each display's
// rectangle and its scale. Rectangles are in screen space: the root window's space in logical
// pixels, origin top-left, y down (the space capture rectangles are given in).

#include <QRectF>

#include <optional>
#include <vector>

namespace tulvo {

struct ListedScreen {
    QRectF geometry;
    // Device pixels per logical pixel.
    double scale = 1;

    bool operator==(const ListedScreen&) const = default;
};

class ScreenListing {
public:
    virtual ~ScreenListing() = default;

    // Every display, in the desktop's order.
    virtual std::vector<ListedScreen> screens() const = 0;
    // The scale of the primary display; nothing when there is none.
    virtual std::optional<double> primaryScale() const = 0;

protected:
    ScreenListing() = default;
    ScreenListing(const ScreenListing&) = default;
    ScreenListing& operator=(const ScreenListing&) = default;
};

} // namespace tulvo
