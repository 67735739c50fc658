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
#include <initializer_list>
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
// `over`, at its own alpha, painted on the opaque `under`: the opaque colour the eye gets.
QColor composited(const QColor& over, const QColor& under);
// The contrast of two opaque colours as WCAG 2 measures it, 1 (none) ... 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);
// The least contrast small text needs to read (WCAG 2, level AA).
inline constexpr double kReadableTextContrast = 4.5;
// `preferred` where it reads on every one of the opaque `surfaces`; else `preferred` taken towards
// `fallback` the least that makes it read there (`fallback` itself at worst).
QColor readableText(const QColor& preferred, const QColor& fallback, std::initializer_list<QColor> surfaces);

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
    // Behind the bar modes' content. A bar is see-through only where the desktop composites windows;
    // elsewhere its alpha would be dropped and the colour shown darkened, so it stands on the opaque
    // background instead, against which every text colour of the theme is chosen.
    QColor barBackground(bool seeThrough) const;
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
    // Text in the accent on a surface tinted with accentSoft over the background (once, or twice
    // where a tinted chip sits on a tinted row): the accent itself where it reads there, else the accent
    // taken towards fgPrimary until it does (a light accent on its own tint is unreadable).
    QColor accentSoftText() const;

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
