#pragma once

// The bar of a scrolling capture: the status symbol, the status line with the captured length under
// it, a divider, and the capture toolbars' buttons: the mode switch (only where automatic scrolling
// is offered), cancel and finish (the prominent one). It holds no state beyond its buttons' hover:
// what it shows follows from the model (ScrollCaptureHUD's rules) and it redraws when the model
// changes. Each button calls its callback and nothing else; the session decides what happens.
//
// Texts are never cut nor wrapped: the bar grows instead. While the session records its frames the
// bar says so. Main thread.

#include "scrollcapture/ScrollCaptureHUDModel.h"
#include "ui/PanelTheme.h"
#include "widgets/BarButton.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace tulvo {

class Localizer;

namespace widgets {
class AnnotationTooltip;
}

struct ScrollCaptureHUDActions {
    std::function<void()> onFinish;
    std::function<void()> onCancel;
    std::function<void()> onToggleMode;
};

class ScrollCaptureHUDBar final : public QWidget {
    Q_OBJECT

public:
    // Layout, points.
    static constexpr int spacing = 10;
    static constexpr int lineSpacing = 1;
    static constexpr int dividerHeight = 20;
    static constexpr double symbolPoints = 13;
    static constexpr double hintPoints = 12;
    static constexpr double sizePoints = 11;
    static constexpr double buttonSide = 34;

    // `model` and `texts` must outlive the bar; `tooltip` may be null.
    ScrollCaptureHUDBar(ScrollCaptureHUDModel& model, const Localizer& texts,
                        widgets::AnnotationTooltip* tooltip, ScrollCaptureHUDActions actions, bool dark,
                        QWidget* parent = nullptr);
    ~ScrollCaptureHUDBar() override;

    const PanelTheme& theme() const { return m_theme; }

    // What a test reads and drives.
    enum class Control { mode, cancel, finish };
    // Null for the mode button while automatic scrolling is not offered.
    widgets::BarButton* button(Control control) const;
    QString statusText() const;
    QString sizeText() const;
    // The symbol drawn and its colour.
    QString statusSymbolName() const;
    QColor statusColor() const;
    // The "recording frames" mark is shown.
    bool showsRecordingMark() const;

private:
    void refresh();

    ScrollCaptureHUDModel& m_model;
    const Localizer& m_texts;
    PanelTheme m_theme;
    QWidget* m_symbol = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_recording = nullptr;
    widgets::BarButton* m_mode = nullptr;
    widgets::BarButton* m_cancel = nullptr;
    widgets::BarButton* m_finish = nullptr;
    QString m_symbolName;
    QColor m_symbolColor;
};

} // namespace tulvo
