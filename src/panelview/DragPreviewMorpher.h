#pragma once

// The image under the pointer while clips are dragged out of the panel shrinks to a small, faded
// version of itself while the drag rests over a category tab, and grows back when it leaves the
// tabs. A change takes effect only once the hover state has stayed the same for 0.2 s, so a drag
// that sweeps across the tab bar changes nothing.
//
// Qt cannot change the image of a running drag; the panel's drag shows its image in a window of its
// own that follows the pointer (DragFeedbackWindow), and the morpher changes that window's image.
//
// Main thread.

#include "core/Lifetime.h"

#include <QImage>
#include <QSizeF>

#include <memory>
#include <optional>

namespace tulvo {

class MainQueue;

// What shows the drag's image.
class DragPreviewSurface {
public:
    virtual ~DragPreviewSurface() = default;
    // Shows the image at `size` points, centred where the current image is centred.
    virtual void setPreview(const QImage& image, const QSizeF& size) = 0;
};

class DragPreviewMorpher {
public:
    static constexpr double kSettleSeconds = 0.2;
    // The small image's longer side at most, and its opacity.
    static constexpr double kShrunkenLongSide = 44;
    static constexpr double kShrunkenOpacity = 0.45;

    explicit DragPreviewMorpher(std::shared_ptr<MainQueue> mainQueue);
    DragPreviewMorpher(const DragPreviewMorpher&) = delete;
    DragPreviewMorpher& operator=(const DragPreviewMorpher&) = delete;

    // A drag began showing `original` on `surface` (held weakly); a pending change of an earlier drag
    // is dropped.
    void begin(std::weak_ptr<DragPreviewSurface> surface, std::optional<QImage> original);
    // A category tab is under the pointer (true) or none is (false).
    void setHoveringCategory(bool hovering);
    // The drag ended: a pending change is dropped and the drag forgotten. The image is not restored.
    void end();

    bool isShrunken() const { return m_shrunken; }
    bool hasPendingChange() const { return m_pending; }

    // The small size for an image of `size` points: its longer side 44 points, never larger.
    static QSizeF shrunkenSize(const QSizeF& size);
    // The image drawn at the small size and faded, at the original's pixel density.
    static QImage shrunkenImage(const QImage& original);

private:
    void applyShrink();
    void applyRestore();
    void cancelPending();

    std::shared_ptr<MainQueue> m_mainQueue;
    std::weak_ptr<DragPreviewSurface> m_surface;
    std::optional<QImage> m_original;
    bool m_shrunken = false;
    bool m_pending = false;
    int m_generation = 0;
    // Last: it ends first, so no queued change reaches a half-destroyed morpher.
    Lifetime m_lifetime;
};

} // namespace tulvo
