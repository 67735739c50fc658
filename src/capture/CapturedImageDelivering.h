#pragma once

// A finished picture made outside a capture session (a presentation snapshot), delivered as a
// screenshot is: on the clipboard, in the history and on a capture card. Offered by the screen
// capture module; nothing is delivered where the screen cannot be captured. Main thread.

#include <QByteArray>

namespace tulvo {

class CapturedImageDelivering {
public:
    virtual ~CapturedImageDelivering() = default;
    // `png` is the encoded picture.
    virtual void deliverCapturedImage(const QByteArray& png) = 0;
};

} // namespace tulvo
