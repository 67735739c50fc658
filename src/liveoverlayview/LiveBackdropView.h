#pragma once

// What a presentation surface shows behind the ink: nothing, a dimming wash, a whiteboard or a
// blackboard, as one colour over the whole view, changed at once (no cross-fade). The view never
// takes a mouse event. Main thread only.

#include "liveoverlay/LiveAnnotationBackdrop.h"

#include <QColor>
#include <QWidget>

namespace tulvo::liveoverlayview {

class LiveBackdropView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDimAlpha = 0.45;
    static constexpr double kWhiteboardLevel = 0.97;
    static constexpr double kBlackboardLevel = 0.11;

    explicit LiveBackdropView(QWidget* parent = nullptr);

    // none: clear; dim: black at 0.45; whiteboard: the grey of level 0.97; blackboard: the grey of
    // level 0.11 (both opaque).
    static QColor color(LiveAnnotationBackdrop backdrop);

    void apply(LiveAnnotationBackdrop backdrop);
    LiveAnnotationBackdrop backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveAnnotationBackdrop m_backdrop = LiveAnnotationBackdrop::none;
};

} // namespace tulvo::liveoverlayview
