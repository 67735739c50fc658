#pragma once

// Annotating a picture that is not a fresh capture (an image clip of the clipboard panel): the editor
// window opens on it, and what the user finishes with is copied or saved as a capture's would be.
// Where screen capture cannot run, the user is told why instead. Main thread only.

class QImage;

namespace tulvo {

class ImageAnnotating {
public:
    virtual ~ImageAnnotating() = default;

    // Returns at once; the editor stays open until the user finishes or cancels.
    virtual void annotateImage(const QImage& image) = 0;

protected:
    ImageAnnotating() = default;
    ImageAnnotating(const ImageAnnotating&) = default;
    ImageAnnotating& operator=(const ImageAnnotating&) = default;
};

} // namespace tulvo
