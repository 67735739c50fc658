#pragma once

// Opening the annotation editor on a picture, in a window of its own: the capture card's edit and the
// clipboard panel's Annotate ask for it. The editor writes a file itself when the user saves (so a
// failed write keeps the editor open for another try): a finished result with the save action means
// the file is already written. Main thread only.

#include "annotation/AnnotationAction.h"

#include <QByteArray>
#include <QImage>

#include <functional>

namespace tulvo {

class AnnotationEditorOpening {
public:
    virtual ~AnnotationEditorOpening() = default;

    // Makes the bytes a save writes out of the PNG the editor flattened (a fresh capture gets its
    // drop shadow there); `done` gets them later, on the main thread. Empty: the PNG as it is.
    using SavePreparation =
        std::function<void(const QByteArray& png, std::function<void(const QByteArray& prepared)> done)>;

    // Opens an editor on `image` (`scale` device pixels per point) and returns at once; `onResult`
    // hears the outcome once, on the main thread. A save writes what `prepareSave` made, and the
    // result carries those bytes.
    virtual void present(const QImage& image, double scale,
                         std::function<void(const AnnotationResult&)> onResult,
                         SavePreparation prepareSave) = 0;

protected:
    AnnotationEditorOpening() = default;
    AnnotationEditorOpening(const AnnotationEditorOpening&) = default;
    AnnotationEditorOpening& operator=(const AnnotationEditorOpening&) = default;
};

} // namespace tulvo
