#pragma once

// The symbols the views name (a magnifying glass, a pin, a cloud with a tick...) and where each one
// comes from: an icon of the desktop's icon theme where the freedesktop naming has one that fits,
// otherwise a drawing shipped with the program. Symbols are one-colour glyphs: they are drawn in
// the colour the view asks for. A name ending in ".fill" (the filled form) falls back to its plain
// form when it has no entry of its own. An unknown name draws nothing and is logged once.
//
// Meant for the GUI thread (the icon theme's name is read from Qt); the drawn glyphs are kept for
// the life of the process.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tulvo::Symbols {

struct Source {
    enum class Kind { themeIcon, bundled };
    Kind kind = Kind::themeIcon;
    // The icon theme name ("edit-copy-symbolic"), or the shipped file (":/symbols/...svg").
    QString name;
    bool operator==(const Source&) const = default;
};

// Where the symbol comes from; none for an unknown name.
std::optional<Source> source(const QString& symbolName);

// Every name the registry knows, sorted.
QStringList knownNames();

// The glyph in `color` on a transparent square `points` wide at `devicePixelRatio` (the image
// carries the ratio). A null image for an unknown name or one the icon themes lack; both are logged
// once per name.
QImage image(const QString& symbolName, double points, double devicePixelRatio, const QColor& color);

// Draws the glyph centred in `rect` (a square of the rectangle's smaller side), rotated by
// `rotationDegrees` about its centre.
void paint(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& color,
           double rotationDegrees = 0);

} // namespace tulvo::Symbols
