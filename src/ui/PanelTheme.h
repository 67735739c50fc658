#pragma once

// The colours of the clipboard panel and of every window that wants to look like it. A theme is two
// choices, dark or light and the accent colour; every colour is derived from them when asked for.
// Views take the theme by value from the view above them and repaint when it changes; a view that
// is given none uses the default theme (light, graphite).

#include "core/ClipKind.h"
#include "settings/Appearance.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

// 0xRRGGBB, opaque; the top eight bits are ignored.
QColor colorFromHex(std::uint32_t hex, double opacity = 1.0);
// "#RRGGBB" with white space around it allowed, letters in either case; anything else is nothing
// (no three- or eight-digit forms, no missing "#").
std::optional<QColor> colorFromHexString(const QString& text);
// The colour at `opacity` (clamped to 0 ... 1), whatever its own alpha was.
QColor withOpacity(QColor color, double opacity);
// The colour with its own alpha times `factor`.
QColor faded(QColor color, double factor);

class PanelTheme {
public:
    explicit PanelTheme(bool isDark = false, AccentColor accentColor = AccentColor::graphite)
        : m_isDark(isDark), m_accentColor(accentColor)
    {
    }

    // The theme the panel shows for the appearance setting, given whether the desktop is dark.
    static PanelTheme forSettings(AppearanceMode mode, AccentColor accent, bool systemIsDark)
    {
        return PanelTheme(resolvedIsDark(mode, systemIsDark), accent);
    }

    bool isDark() const { return m_isDark; }
    AccentColor accentColor() const { return m_accentColor; }
    bool operator==(const PanelTheme&) const = default;

    // By the appearance.
    QColor background() const;
    QColor backgroundSecondary() const;
    QColor card() const;
    QColor stroke() const;
    QColor line() const;
    // The three levels of text and glyphs.
    QColor fgPrimary() const;
    QColor fgSecondary() const;
    QColor fgTertiary() const;
    QColor tooltipBackground() const;
    QColor toastBackground() const;
    QColor iconHover() const;
    QColor searchBackground() const;
    QColor rowHover() const;
    // A matched search term in a row's text.
    QColor searchHighlightBackground() const;
    QColor searchHighlightForeground() const;

    // By the accent.
    QColor accent() const;
    // The accent, except that graphite gives a vivid blue instead of its grey.
    QColor vividAccent() const;
    QColor accentSoft() const;
    QColor accentLine() const;
    // Text and glyphs on a surface filled with the accent.
    QColor accentInk() const;

    // The two colours behind a clip kind's glyph, from the top-left to the bottom-right corner.
    struct Gradient {
        QColor first;
        QColor second;
        bool operator==(const Gradient&) const = default;
    };
    static Gradient tileGradient(ClipKind kind);
    // That gradient laid over a rectangle.
    static QLinearGradient tileGradient(ClipKind kind, const QRectF& rect);

private:
    QColor byAppearance(std::uint32_t light, std::uint32_t dark) const;

    bool m_isDark = false;
    AccentColor m_accentColor = AccentColor::graphite;
};

} // namespace tulvo
