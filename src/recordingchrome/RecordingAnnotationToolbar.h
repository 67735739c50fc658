#pragma once

// The live drawing toolbar's window: a frameless panel above other windows that never takes the
// focus, holding the bar (RecordingAnnotationToolbarBar) on a rounded surface 8 pixels wide of it
// left and right and 5 above and below, placed next to the heads-up display
// (RecordingAnnotationToolbarPlacement) on the displays Qt knows. X11 cannot keep one window out of
// a grab of the screen: the toolbar stays out of the movie by lying outside the recorded region,
// next to the heads-up display; where that display lies inside the region, so does the toolbar.
// Main thread only.

#include "livedrawingview/LiveDrawingViewContext.h"
#include "recordingsession/RecordingAnnotationToolbarPlacement.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <QPointer>

#include <vector>

class QWidget;

namespace tulvo::recordingchrome {

class RecordingAnnotationToolbarBar;

class RecordingAnnotationToolbar final : public RecordingAnnotationToolbarWindow {
public:
    static constexpr int kHorizontalInset = 8;
    static constexpr int kVerticalInset = 5;
    static constexpr double kCornerRadius = 10;

    explicit RecordingAnnotationToolbar(const livedrawingview::LiveDrawingViewContext& context);
    ~RecordingAnnotationToolbar() override;

    void show(LiveAnnotationToolbarModel& model, LiveDrawingToolbarActions actions,
              const QRect& near) override;
    void reposition(const QRect& near) override;
    void setVisible(bool visible) override;
    bool hasPanel() const override { return !m_panel.isNull(); }
    void close() override;

    // The panel and its bar while they exist (tests look at them).
    QWidget* panel() const { return m_panel; }
    RecordingAnnotationToolbarBar* bar() const { return m_bar; }

    // The displays as Qt knows them, in its order.
    static std::vector<RecordingToolbarScreen> screens();

private:
    class Panel;

    livedrawingview::LiveDrawingViewContext m_context;
    QPointer<QWidget> m_panel;
    RecordingAnnotationToolbarBar* m_bar = nullptr;
};

} // namespace tulvo::recordingchrome
