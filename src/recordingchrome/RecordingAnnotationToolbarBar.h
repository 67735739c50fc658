#pragma once

// The content of the live drawing toolbar of a recording: one row of the six recording tools, a
// divider, the six palette colours, a divider, undo, a divider and the backdrop button. It decides
// nothing: each click becomes one of the toolbar's actions, and the bar follows the model (active
// tool, ringed colour, backdrop symbol and state) whenever it changes. Hover texts name the keys as
// the desktop does (Ctrl). Main thread only.

#include "annotation/RGBAColor.h"
#include "core/Subscription.h"
#include "livedrawingview/LiveDrawingToolbarParts.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <QWidget>

#include <array>
#include <vector>

class QFrame;

namespace tulvo {
class Localizer;
}
namespace tulvo::widgets {
class AnnotationTooltip;
class BarButton;
} // namespace tulvo::widgets

namespace tulvo::recordingchrome {

class RecordingAnnotationToolbarBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;
    static constexpr double kButtonSide = 26;
    static constexpr int kDividerHeight = 16;
    // A 14-pixel circle reacting to clicks 4 pixels around it; the accent ring 3 pixels outside it.
    static constexpr livedrawingview::LiveDrawingSwatch::Look kSwatchLook{
        14, 14 + 2 * 4, 3 + livedrawingview::LiveDrawingSwatch::kRingWidth / 2};

    RecordingAnnotationToolbarBar(LiveAnnotationToolbarModel& model, LiveDrawingToolbarActions actions,
                                  const Localizer* texts, widgets::AnnotationTooltip* tooltip,
                                  QWidget* parent = nullptr);
    ~RecordingAnnotationToolbarBar() override;

    // The undo button's hover text.
    static QString undoCaption(const Localizer* texts);

    widgets::BarButton* toolButton(annotation::AnnotationTool tool) const;
    const std::vector<livedrawingview::LiveDrawingSwatch*>& swatches() const { return m_swatches; }
    widgets::BarButton* undoButton() const { return m_undo; }
    widgets::BarButton* backdropButton() const { return m_backdrop; }
    const std::vector<QFrame*>& dividers() const { return m_dividers; }

    // Shows the model's state (called on every change of the model).
    void refresh();

private:
    LiveAnnotationToolbarModel& m_model;
    LiveDrawingToolbarActions m_actions;
    std::array<widgets::BarButton*, 6> m_tools{};
    std::vector<livedrawingview::LiveDrawingSwatch*> m_swatches;
    widgets::BarButton* m_undo = nullptr;
    widgets::BarButton* m_backdrop = nullptr;
    std::vector<QFrame*> m_dividers;
    std::vector<Subscription> m_changes;
};

} // namespace tulvo::recordingchrome
