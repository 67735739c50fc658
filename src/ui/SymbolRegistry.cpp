#include "ui/SymbolRegistry.h"

#include "ui/IconRaster.h"
#include "ui/IconThemeLookup.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace tulvo::Symbols {

namespace {

Q_LOGGING_CATEGORY(lcSymbols, "tulvo.ui.symbols")

// The theme searched after the desktop's own, for desktops whose theme lacks a symbolic icon.
constexpr auto kFallbackTheme = "Adwaita";
// Drawn glyphs are kept up to this many; past it they are dropped and drawn again when asked for (a
// guard, never reached by the panel's handful of symbols, sizes and colours).
constexpr std::size_t kMaxCachedGlyphs = 4096;

struct Entry {
    const char16_t* symbol;
    Source::Kind kind;
    const char16_t* name;
};

constexpr auto T = Source::Kind::themeIcon;
constexpr auto B = Source::Kind::bundled;

// Sorted by symbol name.
constexpr Entry kEntries[] = {
    {u"1.circle", B, u":/symbols/1-circle.svg"},
    {u"a.circle", B, u":/symbols/a-circle.svg"},
    {u"archivebox", T, u"package-x-generic-symbolic"},
    {u"arrow.clockwise", T, u"view-refresh-symbolic"},
    {u"arrow.down.circle", T, u"folder-download-symbolic"},
    {u"arrow.down.doc", B, u":/symbols/arrow-down-doc.svg"},
    {u"arrow.up.arrow.down", T, u"view-sort-descending-symbolic"},
    {u"arrow.up.circle", B, u":/symbols/arrow-up-circle.svg"},
    {u"arrow.up.forward.app", T, u"document-open-symbolic"},
    {u"arrow.up.left.and.arrow.down.right", T, u"view-fullscreen-symbolic"},
    {u"arrow.up.right", B, u":/symbols/arrow-up-right.svg"},
    {u"arrow.uturn.backward", T, u"edit-undo-symbolic"},
    {u"book", T, u"accessories-dictionary-symbolic"},
    {u"bookmark", T, u"user-bookmarks-symbolic"},
    {u"briefcase", B, u":/symbols/briefcase.svg"},
    {u"calendar", T, u"x-office-calendar-symbolic"},
    {u"camera", T, u"camera-photo-symbolic"},
    {u"camera.viewfinder", T, u"applets-screenshooter-symbolic"},
    {u"cart", B, u":/symbols/cart.svg"},
    {u"character.cursor.ibeam", T, u"insert-text-symbolic"},
    {u"checkmark", T, u"object-select-symbolic"},
    {u"checkmark.icloud.fill", B, u":/symbols/cloud-check.svg"},
    {u"chevron.down", T, u"pan-down-symbolic"},
    {u"chevron.left", T, u"pan-start-symbolic"},
    {u"chevron.left.forwardslash.chevron.right", B, u":/symbols/code.svg"},
    {u"chevron.right", T, u"pan-end-symbolic"},
    {u"chevron.up", T, u"pan-up-symbolic"},
    {u"circle", T, u"media-record-symbolic"},
    {u"circle.fill", B, u":/symbols/circle-fill.svg"},
    {u"circle.grid.2x2", T, u"view-app-grid-symbolic"},
    {u"circle.inset.filled", B, u":/symbols/circle-inset-filled.svg"},
    {u"circle.lefthalf.filled", B, u":/symbols/circle-lefthalf-filled.svg"},
    {u"clock", T, u"document-open-recent-symbolic"},
    {u"cpu", T, u"system-run-symbolic"},
    {u"creditcard", T, u"auth-smartcard-symbolic"},
    {u"crop", B, u":/symbols/crop.svg"},
    {u"curlybraces", B, u":/symbols/curlybraces.svg"},
    {u"cursorarrow", B, u":/symbols/cursorarrow.svg"},
    {u"cursorarrow.click.2", B, u":/symbols/cursorarrow-click-2.svg"},
    {u"cursorarrow.rays", B, u":/symbols/cursorarrow-rays.svg"},
    {u"doc", T, u"text-x-generic-symbolic"},
    {u"doc.on.clipboard", T, u"edit-paste-symbolic"},
    {u"doc.on.doc", T, u"edit-copy-symbolic"},
    {u"doc.richtext", T, u"format-text-rich-symbolic"},
    {u"doc.text", T, u"x-office-document-symbolic"},
    {u"drop", B, u":/symbols/drop.svg"},
    {u"drop.fill", B, u":/symbols/drop-fill.svg"},
    {u"ellipsis", T, u"view-more-horizontal-symbolic"},
    {u"envelope", T, u"mail-unread-symbolic"},
    {u"eraser", B, u":/symbols/eraser.svg"},
    {u"exclamationmark.circle.fill", T, u"dialog-error-symbolic"},
    {u"exclamationmark.triangle.fill", T, u"dialog-warning-symbolic"},
    {u"eye", T, u"view-reveal-symbolic"},
    {u"eye.slash", T, u"view-conceal-symbolic"},
    {u"eyedropper", T, u"color-select-symbolic"},
    {u"flag", T, u"emoji-flags-symbolic"},
    {u"flashlight.on", B, u":/symbols/flashlight-on.svg"},
    {u"folder", T, u"folder-symbolic"},
    {u"folder.badge.minus", B, u":/symbols/folder-minus.svg"},
    {u"folder.badge.plus", T, u"folder-new-symbolic"},
    {u"forward.end", T, u"media-skip-forward-symbolic"},
    {u"gearshape", T, u"emblem-system-symbolic"},
    {u"globe", T, u"web-browser-symbolic"},
    {u"graduationcap", B, u":/symbols/graduationcap.svg"},
    {u"hand.draw", B, u":/symbols/hand-point.svg"},
    {u"hand.point.up.left", B, u":/symbols/hand-point.svg"},
    {u"heart", T, u"emote-love-symbolic"},
    {u"highlighter", B, u":/symbols/highlighter.svg"},
    {u"icloud", T, u"weather-overcast-symbolic"},
    {u"icloud.and.arrow.down", B, u":/symbols/cloud-down.svg"},
    {u"icloud.and.arrow.up", B, u":/symbols/cloud-up.svg"},
    {u"icloud.slash", B, u":/symbols/cloud-slash.svg"},
    {u"info.circle", T, u"help-about-symbolic"},
    {u"key", T, u"dialog-password-symbolic"},
    {u"keyboard", T, u"input-keyboard-symbolic"},
    {u"lightbulb", B, u":/symbols/lightbulb.svg"},
    {u"line.3.horizontal", T, u"list-drag-handle-symbolic"},
    {u"line.3.horizontal.decrease.circle", B, u":/symbols/filter-circle.svg"},
    {u"line.diagonal", B, u":/symbols/line-diagonal.svg"},
    {u"link", B, u":/symbols/link.svg"},
    {u"list.number", T, u"view-list-ordered-symbolic"},
    {u"lock", T, u"changes-prevent-symbolic"},
    {u"macbook", T, u"computer-symbolic"},
    {u"macwindow", T, u"focus-windows-symbolic"},
    {u"magnifyingglass", T, u"system-search-symbolic"},
    {u"mappin.and.ellipse", T, u"mark-location-symbolic"},
    {u"mic", T, u"audio-input-microphone-symbolic"},
    {u"nosign", B, u":/symbols/nosign.svg"},
    {u"number", B, u":/symbols/number.svg"},
    {u"number.circle", B, u":/symbols/number-circle.svg"},
    {u"oval", B, u":/symbols/oval.svg"},
    {u"paintpalette", T, u"color-select-symbolic"},
    {u"paperclip", T, u"mail-attachment-symbolic"},
    {u"pause.fill", T, u"media-playback-pause-symbolic"},
    {u"pencil", T, u"document-edit-symbolic"},
    {u"pencil.tip", B, u":/symbols/pencil-tip.svg"},
    {u"pencil.tip.crop.circle", T, u"document-edit-symbolic"},
    {u"person.and.background.dotted", T, u"avatar-default-symbolic"},
    {u"person.crop.circle", T, u"avatar-default-symbolic"},
    {u"photo", T, u"image-x-generic-symbolic"},
    {u"pin", T, u"view-pin-symbolic"},
    {u"play.circle.fill", T, u"media-playback-start-symbolic"},
    {u"play.fill", T, u"media-playback-start-symbolic"},
    {u"plus", T, u"list-add-symbolic"},
    {u"plus.magnifyingglass", T, u"zoom-in-symbolic"},
    {u"qrcode", B, u":/symbols/qrcode.svg"},
    {u"questionmark.square", T, u"dialog-question-symbolic"},
    {u"quote.bubble", T, u"chat-message-new-symbolic"},
    {u"record.circle", T, u"media-record-symbolic"},
    {u"rectangle", B, u":/symbols/rectangle.svg"},
    {u"rectangle.stack", T, u"view-paged-symbolic"},
    {u"rotate.right", T, u"object-rotate-right-symbolic"},
    {u"safari", T, u"web-browser-symbolic"},
    {u"scribble", B, u":/symbols/scribble.svg"},
    {u"scroll", B, u":/symbols/arrow-down-doc.svg"},
    {u"seal", B, u":/symbols/seal.svg"},
    {u"shadow", B, u":/symbols/shadow.svg"},
    {u"shield", T, u"security-high-symbolic"},
    {u"sidebar.right", T, u"sidebar-show-right-symbolic"},
    {u"slash.circle", T, u"action-unavailable-symbolic"},
    {u"slider.horizontal.3", T, u"preferences-system-symbolic"},
    {u"sparkles", B, u":/symbols/sparkles.svg"},
    {u"speaker.slash.fill", T, u"audio-volume-muted-symbolic"},
    {u"speaker.wave.2", T, u"audio-volume-medium-symbolic"},
    {u"speaker.wave.2.fill", T, u"audio-volume-high-symbolic"},
    {u"speedometer", B, u":/symbols/speedometer.svg"},
    {u"square", B, u":/symbols/square.svg"},
    {u"square.and.arrow.down", T, u"document-save-symbolic"},
    {u"square.and.pencil", T, u"document-edit-symbolic"},
    {u"square.dashed", B, u":/symbols/square-dashed.svg"},
    {u"square.fill", B, u":/symbols/square-fill.svg"},
    {u"square.fill.on.square.fill", B, u":/symbols/square-fill-on-square-fill.svg"},
    {u"square.grid.3x3", B, u":/symbols/square-grid-3x3.svg"},
    {u"square.grid.3x3.fill", B, u":/symbols/square-grid-3x3-fill.svg"},
    {u"square.on.square", T, u"edit-copy-symbolic"},
    {u"star", B, u":/symbols/star.svg"},
    {u"star.fill", T, u"starred-symbolic"},
    {u"stop.fill", T, u"media-playback-stop-symbolic"},
    {u"tablecells", T, u"x-office-spreadsheet-symbolic"},
    {u"tag", B, u":/symbols/tag.svg"},
    {u"terminal", T, u"utilities-terminal-symbolic"},
    {u"text.alignleft", T, u"format-justify-left-symbolic"},
    {u"text.viewfinder", B, u":/symbols/text-viewfinder.svg"},
    {u"textformat.size", B, u":/symbols/textformat-size.svg"},
    {u"timer", T, u"alarm-symbolic"},
    {u"translate", T, u"preferences-desktop-locale-symbolic"},
    {u"trash", T, u"user-trash-symbolic"},
    {u"tray", B, u":/symbols/tray.svg"},
    {u"tray.full", B, u":/symbols/tray.svg"},
    {u"video", T, u"camera-video-symbolic"},
    {u"wand.and.rays", B, u":/symbols/wand-and-rays.svg"},
    {u"waveform", T, u"audio-x-generic-symbolic"},
    {u"xmark", T, u"window-close-symbolic"},
    {u"xmark.circle.fill", B, u":/symbols/xmark-circle.svg"},
};

const Entry* entry(QStringView symbol)
{
    for (const Entry& candidate : kEntries)
        if (symbol == QStringView(candidate.symbol)) return &candidate;
    return nullptr;
}

IconThemeLookup& themeLookup()
{
    static IconThemeLookup lookup(IconThemeLookup::standardThemeFolders(),
                                  IconThemeLookup::standardPixmapFolders());
    return lookup;
}

struct Cache {
    std::mutex mutex;
    std::map<std::tuple<QString, int, QRgb>, QImage> glyphs;
    std::set<QString> reported;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

void reportOnce(const QString& symbol, const char* why)
{
    Cache& shared = cache();
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.reported.insert(symbol).second) return;
    }
    qCWarning(lcSymbols, "symbol \"%s\" is not drawn: %s", qUtf8Printable(symbol), why);
}

// The file the glyph is drawn from; none when the icon themes lack it.
std::optional<QString> fileOf(const Source& source, int pixelSide)
{
    if (source.kind == Source::Kind::bundled) return source.name;
    QStringList themes;
    if (const QString desktopTheme = QIcon::themeName(); !desktopTheme.isEmpty()) themes.append(desktopTheme);
    themes.append(QString::fromLatin1(kFallbackTheme));
    return themeLookup().find(source.name, pixelSide, themes);
}

} // namespace

std::optional<Source> source(const QString& symbolName)
{
    if (const Entry* found = entry(symbolName))
        return Source{found->kind, QStringView(found->name).toString()};
    static constexpr QStringView kFilled = u".fill";
    if (symbolName.endsWith(kFilled)) {
        if (const Entry* plain = entry(QStringView(symbolName).chopped(kFilled.size())))
            return Source{plain->kind, QStringView(plain->name).toString()};
    }
    return std::nullopt;
}

QStringList knownNames()
{
    QStringList names;
    for (const Entry& candidate : kEntries)
        names.append(QStringView(candidate.symbol).toString());
    names.sort();
    return names;
}

QImage image(const QString& symbolName, double points, double devicePixelRatio, const QColor& color)
{
    if (!(points > 0) || !std::isfinite(points)) return {};
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const int pixelSide = std::max(1, int(std::ceil(points * ratio)));
    const auto found = source(symbolName);
    if (!found) {
        reportOnce(symbolName, "unknown name");
        return {};
    }
    const auto key = std::make_tuple(symbolName, pixelSide, color.rgba());
    Cache& shared = cache();
    {
        std::lock_guard lock(shared.mutex);
        if (const auto it = shared.glyphs.find(key); it != shared.glyphs.end()) return it->second;
    }
    const auto file = fileOf(*found, pixelSide);
    if (!file) {
        reportOnce(symbolName, "the icon themes have no such icon");
        return {};
    }
    QImage glyph = IconRaster::tinted(IconRaster::render(*file, pixelSide), color);
    if (glyph.isNull()) {
        reportOnce(symbolName, "its file cannot be drawn");
        return {};
    }
    glyph.setDevicePixelRatio(ratio);
    std::lock_guard lock(shared.mutex);
    if (shared.glyphs.size() >= kMaxCachedGlyphs) shared.glyphs.clear();
    return shared.glyphs.emplace(key, glyph).first->second;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbolName, const QColor& color,
           double rotationDegrees)
{
    const double side = std::min(rect.width(), rect.height());
    if (!(side > 0)) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage glyph = image(symbolName, side, ratio, color);
    if (glyph.isNull()) return;
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (rotationDegrees != 0) {
        painter.translate(target.center());
        painter.rotate(rotationDegrees);
        painter.translate(-target.center());
    }
    painter.drawImage(target, glyph);
    painter.restore();
}

} // namespace tulvo::Symbols
