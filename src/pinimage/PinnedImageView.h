#pragma once

// An image pin's content as its window hosts it: the picture (PinnedImageInteractiveHostView) under
// the play glyph of a paused video, the accent frame of Live Text selection and the outline that
// alone shows of a fully transparent pin while Ctrl reveals it. It follows the pin's session state
// (opacity, turns, mirrors, viewport, selection, reveal), registers its picture as the session's
// animation host, and turns the picture's gestures into session operations: wheel zoom, viewport
// pan, edge resize, hiding the zoom display when a drag starts, closing on a double click, pausing
// or playing a video on a click, and ending Live Text selection when its highlight is dismissed. Hover,
// pointer nearness and secondary clicks go to the window through the callbacks given.
//
// GUI thread only.

#include "pinimage/PinnedImageInteractiveHostView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tulvo {

class MediaPlayback;
class PinnedImagePicture;
class PinnedImageSessionController;

class PinnedImageView : public QWidget {
    Q_OBJECT

public:
    // Opacity at or below which a pin counts as fully transparent.
    static constexpr double kTransparentOpacity = 0.0001;
    // The selection frame and the reveal outline.
    static constexpr double kFrameRadius = 8;
    static constexpr double kSelectionFillAlpha = 0.08;
    static constexpr double kFrameStrokeAlpha = 0.9;
    static constexpr double kGlyphDiameter = 58;

    struct Callbacks {
        std::function<void()> onClose;
        std::function<void(bool inside)> onHoverChanged;
        // Nearness of the pointer to the top edge, 0...1.
        std::function<void(double nearness)> onPointerMoved;
        std::function<void(QPoint screen)> onRightClick;
    };

    // `videoPlayback` (not owned) plays a video pin's movie over `picture`; none for a still image.
    // The session controller and the services must outlive the view.
    PinnedImageView(std::shared_ptr<PinnedImagePicture> picture, MediaPlayback* videoPlayback,
                    bool showsShadow, PinnedImageSessionController& sessionController,
                    const PinnedImageViewServices& services, Callbacks callbacks, QWidget* parent = nullptr);
    ~PinnedImageView() override;

    PinnedImageInteractiveHostView& hostView() const { return *m_host; }
    // Whether the pin is fully transparent and revealed, so only its outline shows.
    bool isRevealingTransparent() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Decorations;

    void syncFromSession();

    PinnedImageSessionController& m_session;
    QPointer<MediaPlayback> m_playback;
    PinnedImageInteractiveHostView* m_host = nullptr;
    Decorations* m_decorations = nullptr;
};

} // namespace tulvo
