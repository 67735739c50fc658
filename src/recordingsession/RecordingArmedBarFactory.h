#pragma once

// How the selection overlay gets the armed bar of a recording without knowing its widgets: it hands
// the bar's model and the answers to its buttons to a factory, and puts the widget it gets into its
// floating toolbar container (which draws the panel behind it). The bar calls each action on the
// main thread in answer to a click or a drag, and never otherwise.
//
// Main thread only.

#include <QSizeF>

#include <functional>

class QWidget;

namespace tulvo {

class RecordingArmedModel;

struct RecordingArmedBarActions {
    std::function<void()> onStart;
    std::function<void()> onCancel;
    // Empty: the bar offers no switch to a screenshot.
    std::function<void()> onSwitchToScreenshot;
    std::function<void()> onCameraMenu;
    // The bar dragged: the translation since the drag began (y down) and whether this is the
    // drag's first report. Empty: the bar cannot be dragged.
    std::function<void(QSizeF translation, bool isFirst)> onDrag;
    std::function<void()> onDragEnded;
};

class RecordingArmedBarFactory {
public:
    virtual ~RecordingArmedBarFactory() = default;

    // The bar over `model` (which must outlive it), a child of `parent`, in the look of a dark or a
    // light toolbar.
    virtual QWidget* makeBar(RecordingArmedModel& model, RecordingArmedBarActions actions, bool dark,
                             QWidget* parent) = 0;

protected:
    RecordingArmedBarFactory() = default;
    RecordingArmedBarFactory(const RecordingArmedBarFactory&) = default;
    RecordingArmedBarFactory& operator=(const RecordingArmedBarFactory&) = default;
};

} // namespace tulvo
