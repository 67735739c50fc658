#pragma once

// The display-mode choice of the clipboard panel as two picture cards: a floating window and a bar
// along a screen edge, each with a miniature screen that sketches the panel in that mode. Which edge
// a bar takes is chosen elsewhere (the edge picker of the panel sub-page): the cards only choose
// between window and bar, and the rules below say how that choice lands in the stored mode.
//
// Every drawing uses the palette the card has when painted (text colour, window and base colours,
// accent), so the light and dark looks need no drawing of their own.

#include "settings/Appearance.h"
#include "settingswindow/SettingsKit.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace tulvo {

class Localizer;

// The two-level choice above the stored display mode.
enum class DisplayKind { window, bar };

// Window for the window mode, bar for both bar modes.
DisplayKind displayKind(PanelDisplayMode mode);
// The mode after the user chose `kind` while `current` is stored: a bar chosen again keeps its edge;
// a bar chosen from the window starts at the bottom.
PanelDisplayMode modeChoosingKind(PanelDisplayMode current, DisplayKind kind);
// The mode after the user chose a bar edge.
PanelDisplayMode modeChoosingEdge(BarEdge edge);

namespace mini_panel {
// Lengths of the window miniature, in points.
inline constexpr double kPadding = 5;
inline constexpr double kTitleDot = 3.5;
inline constexpr double kStackSpacing = 3.5;
inline constexpr double kListRowHeight = 4.5;
inline constexpr double kListRowSpacing = 3;
inline constexpr double kColumnSpacing = 4;
// Height of the miniature when none is given: padding, title bar, the highlighted row and `rows`
// more rows.
double naturalHeight(int rows);
// The miniature's frame inside `offered`: `width` and `height` where given, else the offered width
// and the natural height; centred in `offered`.
QRectF frame(const QRectF& offered, int rows, std::optional<double> width, std::optional<double> height);
// The list column and the preview pane inside the miniature's body: without the pane the column
// takes the whole body width.
struct BodyLayout {
    QRectF list;
    std::optional<QRectF> preview;
};
BodyLayout bodyLayout(const QRectF& frame, bool showsPreviewPane);
} // namespace mini_panel

// Draws the window miniature into `frame` in the colours of `colors`.
void paintMiniPanelWindow(QPainter& painter, const QRectF& frame, bool showsPreviewPane, int rows,
                          const QWidget& colors);
// Draws the miniature screen (its background and menu bar) into `screen`; `content` draws what the
// screen shows, clipped to it; the outline goes over everything.
void paintMiniMonitor(QPainter& painter, const QRectF& screen, const QWidget& colors,
                      const std::function<void(QPainter&, const QRectF&)>& content);
// Draws the bar sketch: a strip of cards along the bottom of `screen`.
void paintMiniBar(QPainter& painter, const QRectF& screen, const QWidget& colors);

// One selectable picture card: a preview, the label under it and, while selected, a check mark.
// The label is also its tooltip and accessible name.
class SettingsLegendCard : public SettingsHoverButton {
    Q_OBJECT
public:
    using Preview = std::function<void(QPainter&, const QRectF&, const QWidget& colors)>;
    static constexpr double kCornerRadius = 8;
    static constexpr double kPadding = 8;
    static constexpr double kPreviewHeight = 94;

    SettingsLegendCard(const QString& label, Preview preview, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Preview m_preview;
};

// The pair of cards. Clicking a card reports its kind, also when it is the chosen one; the owner
// decides what that changes and sets the selection back.
class PanelDisplayModeLegendPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;

    explicit PanelDisplayModeLegendPicker(const Localizer& texts, QWidget* parent = nullptr);
    void setSelection(DisplayKind kind);
    DisplayKind selection() const { return m_selection; }
    SettingsLegendCard* card(DisplayKind kind) const;

Q_SIGNALS:
    void picked(DisplayKind kind);

private:
    SettingsLegendCard* m_window = nullptr;
    SettingsLegendCard* m_bar = nullptr;
    DisplayKind m_selection = DisplayKind::window;
};

} // namespace tulvo
