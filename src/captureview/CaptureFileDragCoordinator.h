#pragma once

// Drags a capture out of its card into another program: the capture's file (a file URL, which the
// receiver may copy), or the picture itself when the capture has no file. Only copying is offered.
// The card widget is the drag's source; it asks begin() from its mouse-move handler once a pointer
// drag has become a file drag.
//
// Qt runs the drag in a nested event loop, so on this platform the session has ended, and
// onSessionEnded has been called, by the time begin() returns true. The coordinator may be
// destroyed during that loop (the card closes); it then reports nothing.
//
// Main thread.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QDrag;
class QMouseEvent;

namespace tulvo {

class CaptureFileDragCoordinator {
public:
    // Runs the drag offering `actions` and answers the action the drop performed (Qt::IgnoreAction
    // for a refused or cancelled drop). The default runs QDrag::exec; tests hand in one that looks at
    // the drag instead.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;

    // The drag square's side when the drag does not carry the whole card, centred on the pointer.
    static constexpr double kPointerSquare = 96;

    explicit CaptureFileDragCoordinator(DragRunner runner = {});
    ~CaptureFileDragCoordinator();

    CaptureFileDragCoordinator(const CaptureFileDragCoordinator&) = delete;
    CaptureFileDragCoordinator& operator=(const CaptureFileDragCoordinator&) = delete;

    // The widget drags start from (held weakly).
    void setView(QWidget* view);
    QWidget* view() const { return m_view; }

    // Starts a drag of `urls` (or, with none, of `image`) from within the pointer drag `event`, and
    // answers true; `image` is the drag's picture. With `carryWholeView` and a view of some size the
    // picture covers the view where it is, else a kPointerSquare square centred on the pointer.
    // Answers false and changes nothing when a drag of this coordinator runs, when there is no
    // visible view, when `event` is not a move with the left button held, or with nothing to drag
    // (no URL and no image).
    bool begin(const QList<QUrl>& urls, const QImage& image, bool carryWholeView, const QMouseEvent& event);
    // The card's pointer gesture ended: no drag runs as far as the card is concerned.
    void end() { m_isDragging = false; }
    bool isDragging() const { return m_isDragging; }

    // Called when a drag begins, before it starts.
    std::function<void()> onSessionBegan;
    // Called when the drag ends: true when the drop was taken (any action but none).
    std::function<void(bool accepted)> onSessionEnded;

private:
    DragRunner m_runner;
    QPointer<QWidget> m_view;
    bool m_isDragging = false;
    // Expires with the coordinator, which a drag's nested event loop may destroy.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tulvo
