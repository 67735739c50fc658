#pragma once

// The content of the paste queue's floating list, painted: a header with the title, the progress
// ("2 / 5"), a paused badge and the close button; a scrolling list with one 26-point row per entry
// (number badge, title, state icon, grip); a footer with a hint line and five round buttons (pause
// or resume, step back, skip, reverse, keep the list).
//
// It only reads the model and turns clicks, grip drags and buttons into the model's actions; the
// list changes order only when the controller writes the new order back. A click on a failed row
// does nothing; a skipped one is pasted again. While the pointer rests on a grip or a warning icon
// the footer says what it means; a button's tooltip shows after the pointer rested on it for 0.4 s.
// Colours come from the panel theme (graphite accent), dark or light as the desktop looks.
//
// Main thread only.

#include "pastequeueui/PasteQueueHUDModel.h"
#include "ui/PanelTheme.h"
#include "ui/VerticalReorder.h"

#include "core/Lifetime.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class QAbstractButton;

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;
class MainQueue;
class PasteQueueHUDButton;

class PasteQueueHUDView final : public QWidget {
    Q_OBJECT

public:
    // Layout, in points.
    static constexpr double kPaddingX = 12;
    static constexpr double kPaddingY = 10;
    static constexpr double kSpacing = 8;
    static constexpr double kHeaderHeight = 22;
    static constexpr double kRowHeight = 26;
    static constexpr double kRowInset = 6;
    static constexpr double kRowCornerRadius = 6;
    static constexpr double kGripWidth = 22;
    static constexpr double kBadgeSide = 16;
    static constexpr double kBadgeWideInset = 3;
    static constexpr double kButtonSide = 22;
    static constexpr double kButtonSpacing = 4;
    static constexpr double kDragDistance = 2;
    static constexpr int kFooterMaxLines = 3;
    static constexpr double kTooltipDelay = 0.4;
    static constexpr double kCornerRadius = 12;

    // Row opacity by state.
    static double rowOpacity(PasteQueue::EntryState state);
    // "p / n": the due row's number (n when none is due) and the number of rows; empty for none.
    static QString progress(std::size_t count, std::optional<std::size_t> next);
    // The footer's hint key: paused, else collecting, else running.
    static QString hintKey(bool paused, bool collecting);

    PasteQueueHUDView(PasteQueueHUDModel& model, const Localizer& texts, std::shared_ptr<MainQueue> mainQueue,
                      QWidget* parent = nullptr);
    ~PasteQueueHUDView() override;

    void setTheme(const PanelTheme& theme);
    const PanelTheme& theme() const { return m_theme; }

    // What a test reads and drives.
    enum class Control { close, pause, stepBack, skip, reverse, keepList };
    // The button's accessible name is its label; its property "symbol" the symbol it shows and
    // "active" whether it is drawn filled with the accent.
    QAbstractButton* button(Control control) const;
    // The row's rectangle in the view (scrolled), its content part and its grip.
    QRectF rowRect(std::size_t row) const;
    QRectF gripRect(std::size_t row) const;
    QRectF listRect() const;
    // The footer's current line.
    QString footerLine() const;
    const std::optional<QString>& statusTip() const { return m_statusTip; }
    const std::optional<QString>& tipControl() const { return m_tipControl; }
    double scrollOffset() const { return m_scrollOffset; }
    const VerticalReorder& reorder() const { return m_reorder; }

    // The pointer entered or left the button labelled `label`: its tooltip shows after the delay if
    // the pointer is still there.
    void hover(const QString& label, bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void modelChanged();
    void layoutControls();
    double footerHeight() const;
    double footerTextWidth() const;
    void paintHeader(QPainter& painter);
    void paintRows(QPainter& painter);
    void paintRow(QPainter& painter, std::size_t row);
    void paintFooter(QPainter& painter);
    std::optional<std::size_t> rowAt(const QPointF& point) const;
    QRectF warningRect(std::size_t row) const;
    void setStatusTip(const std::optional<QString>& tip);
    void updateHover(const QPointF& point);
    void scrollToRow(std::size_t row);
    void clampScroll();
    double contentHeight() const;

    PasteQueueHUDModel& m_model;
    const Localizer& m_texts;
    std::shared_ptr<MainQueue> m_mainQueue;
    PanelTheme m_theme;
    std::vector<PasteQueueHUDButton*> m_buttons;

    std::optional<std::size_t> m_hoveredRow;
    VerticalReorder m_reorder;
    std::optional<QString> m_hoveredControl;
    std::optional<QString> m_tipControl;
    std::optional<QString> m_statusTip;
    double m_scrollOffset = 0;
    std::optional<std::size_t> m_lastNext;

    // The press that may become a click on a row or a grip drag.
    struct Press {
        std::size_t row = 0;
        bool onGrip = false;
        QPointF at;
    };
    std::optional<Press> m_press;
    Lifetime m_lifetime;
};

} // namespace tulvo
