#pragma once

// The content of the live drawing toolbar of a recording: one row of the six recording tools, a
// divider, the six palette colours, a divider, undo, a divider and the backdrop button. It decides
// nothing: each click becomes one of the toolbar's actions, and the bar follows the model (active
// tool, ringed colour, backdrop symbol and state) whenever it changes. Hover texts name the keys as
// the desktop does (Ctrl). Main thread only.

#include "annotation/RGBAColor.h"
#include "core/Subscription.h"
#include "liveoverlay/LiveAnnotationToolbarModel.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <QAbstractButton>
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

// A round colour button: a 14-pixel circle in the colour with a faint ring; the chosen colour wears a
// second, accent ring 3 pixels outside it. It reacts to clicks 4 pixels around its circle's square.
class RecordingAnnotationSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kDiameter = 14;
    static constexpr int kHitOutset = 4;
    static constexpr double kOutlineOpacity = 0.35;
    static constexpr double kRingGap = 3;
    static constexpr double kRingWidth = 2;

    explicit RecordingAnnotationSwatch(annotation::RGBAColor color, QWidget* parent = nullptr);
    const annotation::RGBAColor& color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    annotation::RGBAColor m_color;
    bool m_selected = false;
};

class RecordingAnnotationToolbarBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;
    static constexpr double kButtonSide = 26;
    static constexpr int kDividerHeight = 16;

    RecordingAnnotationToolbarBar(LiveAnnotationToolbarModel& model, LiveDrawingToolbarActions actions,
                                  const Localizer* texts, widgets::AnnotationTooltip* tooltip,
                                  QWidget* parent = nullptr);
    ~RecordingAnnotationToolbarBar() override;

    // The undo button's hover text.
    static QString undoCaption(const Localizer* texts);

    widgets::BarButton* toolButton(LiveAnnotationTool tool) const;
    const std::vector<RecordingAnnotationSwatch*>& swatches() const { return m_swatches; }
    widgets::BarButton* undoButton() const { return m_undo; }
    widgets::BarButton* backdropButton() const { return m_backdrop; }
    const std::vector<QFrame*>& dividers() const { return m_dividers; }

    // Shows the model's state (called on every change of the model).
    void refresh();

private:
    LiveAnnotationToolbarModel& m_model;
    LiveDrawingToolbarActions m_actions;
    std::array<widgets::BarButton*, 6> m_tools{};
    std::vector<RecordingAnnotationSwatch*> m_swatches;
    widgets::BarButton* m_undo = nullptr;
    widgets::BarButton* m_backdrop = nullptr;
    std::vector<QFrame*> m_dividers;
    std::vector<Subscription> m_changes;
};

} // namespace tulvo::recordingchrome
