#include "panelview/ListSymbols.h"

#include "diagnostics/TulvoLog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>

#include <cmath>

namespace tulvo::listsymbols {

namespace {

// The freedesktop icon names standing for the panel's symbol names.
const QHash<QString, QString>& themeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("paintpalette"), QStringLiteral("applications-graphics-symbolic")},
        {QStringLiteral("questionmark.square"), QStringLiteral("dialog-question-symbolic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("eyedropper"), QStringLiteral("color-select-symbolic")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("tablecells"), QStringLiteral("x-office-spreadsheet-symbolic")},
        {QStringLiteral("video"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("waveform"), QStringLiteral("audio-x-generic-symbolic")},
        {QStringLiteral("archivebox"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("doc.text"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("camera-photo-symbolic")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("circle"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("star.fill"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("list-drag-handle-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("play.fill"), QStringLiteral("media-playback-start-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search-symbolic")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste-symbolic")},
    };
    return names;
}

// The icon of that theme name: from the current icon theme, else from Adwaita's symbolic set,
// which ships with the desktop the program runs on.
QIcon findIcon(const QString& themeName)
{
    QIcon icon = QIcon::fromTheme(themeName);
    if (!icon.isNull()) return icon;
    // Without a desktop platform theme Qt searches no icon folders: add the XDG data folders'.
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots.append(data + QStringLiteral("/icons"));
    for (const QString& root : roots) {
        QDir scalable(root + QStringLiteral("/Adwaita/scalable"));
        if (!scalable.exists()) continue;
        for (const QString& context : scalable.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = scalable.filePath(context + u'/' + themeName + QStringLiteral(".svg"));
            if (QFileInfo::exists(path)) return QIcon(path);
        }
    }
    return {};
}

struct Entry {
    QIcon icon;
    bool found = false;
};

Entry& entry(const QString& name)
{
    static QHash<QString, Entry> icons;
    auto it = icons.find(name);
    if (it != icons.end()) return *it;
    Entry fresh;
    const auto themeName = themeNames().find(name);
    if (themeName != themeNames().end()) fresh.icon = findIcon(*themeName);
    fresh.found = !fresh.icon.isNull();
    if (!fresh.found) TulvoLog::plain(QStringLiteral("[Tulvo] no symbol for the name ") + name);
    return *icons.insert(name, fresh);
}

// The icon theme has no chain link; it is drawn here: two links at 45 degrees.
void paintLink(QPainter& painter, const QRectF& rect, const QColor& color)
{
    const double side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    painter.rotate(-45);
    painter.setPen(QPen(color, side * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const double height = side * 0.36;
    const double width = side * 0.56;
    painter.drawRoundedRect(QRectF(-side * 0.5, -height / 2, width, height), height / 2, height / 2);
    painter.drawRoundedRect(QRectF(side * 0.5 - width, -height / 2, width, height), height / 2, height / 2);
    painter.restore();
}

bool isDrawnHere(const QString& name)
{
    return name == QStringLiteral("link");
}

} // namespace

bool isKnown(const QString& name)
{
    return isDrawnHere(name) || entry(name).found;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    if (isDrawnHere(name)) {
        paintLink(painter, rect, color);
        return;
    }
    const Entry& symbol = entry(name);
    if (!symbol.found) return;
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
    // Tinted pixmaps by name, size and colour; the list draws few distinct ones.
    static QHash<QString, QPixmap> tinted;
    const QString key = name + u'/' + QString::number(pixels) + u'/' + QString::number(color.rgba(), 16);
    auto it = tinted.find(key);
    if (it == tinted.end()) {
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter tint(&pixmap);
            symbol.icon.paint(&tint, QRect(0, 0, pixels, pixels));
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), color);
        }
        pixmap.setDevicePixelRatio(ratio);
        if (tinted.size() > 512) tinted.clear();
        it = tinted.insert(key, pixmap);
    }
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawPixmap(target, *it, QRectF(0, 0, pixels, pixels));
}

} // namespace tulvo::listsymbols
