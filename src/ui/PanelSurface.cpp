#include "ui/PanelSurface.h"

#include "core/ScrollbarStylePolicy.h"
#include "core/SearchQuery.h"
#include "settings/SettingsService.h"
#include "ui/InterfaceSettings.h"

#include <QPainter>

#include <cmath>

namespace tulvo {

namespace RoundedMaterialMask {

Mask image(double radius, double devicePixelRatio)
{
    const double safeRadius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    const double ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const double side = 2 * safeRadius + 1;
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(0, 0, side, side), safeRadius, safeRadius);
    }
    const int inset = int(std::floor(safeRadius));
    return {image, QMargins(inset, inset, inset, inset)};
}

QImage stretched(const Mask& mask, const QSize& size)
{
    if (mask.image.isNull() || size.isEmpty()) return {};
    const double ratio = mask.image.devicePixelRatio();
    QImage result(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(ratio);
    const QMargins in = mask.capInsets;
    const QSizeF source = mask.image.deviceIndependentSize();
    // Columns and rows of the three slices, in points, in the source and in the target.
    const double sx[] = {0, double(in.left()), source.width() - in.right(), source.width()};
    const double sy[] = {0, double(in.top()), source.height() - in.bottom(), source.height()};
    const double tx[] = {0, double(in.left()), double(size.width() - in.right()), double(size.width())};
    const double ty[] = {0, double(in.top()), double(size.height() - in.bottom()), double(size.height())};
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRectF target(tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row]);
            const QRectF from(sx[column] * ratio, sy[row] * ratio, (sx[column + 1] - sx[column]) * ratio,
                              (sy[row + 1] - sy[row]) * ratio);
            if (target.width() <= 0 || target.height() <= 0 || from.width() <= 0 || from.height() <= 0)
                continue;
            painter.drawImage(target, mask.image, from);
        }
    return result;
}

} // namespace RoundedMaterialMask

namespace ScrollbarStyle {

namespace {

// What the application reads: its own value, else the desktop's.
std::optional<QString> effective(const InterfaceSettings& settings,
                                 const std::optional<QString>& globalSetting)
{
    return settings.scrollBarsShown ? settings.scrollBarsShown : globalSetting;
}

} // namespace

void applyOverride(SettingsService& settings, const std::optional<QString>& globalSetting)
{
    const auto decision = ScrollbarStylePolicy::decide(globalSetting);
    const std::optional<QString> value = decision.valueToSet();
    if (value && effective(settings.current<InterfaceSettings>(), globalSetting) == *value) return;
    settings.set(&InterfaceSettings::scrollBarsShown, value);
}

bool showsOnlyWhileScrolling(const InterfaceSettings& settings, const std::optional<QString>& globalSetting)
{
    return effective(settings, globalSetting) != QString::fromUtf16(ScrollbarStylePolicy::always);
}

} // namespace ScrollbarStyle

namespace SearchHighlightText {

std::vector<Piece> make(const QString& text, const QString& needle)
{
    const auto ranges = SearchHighlight::ranges(needle, text);
    if (ranges.empty()) return {Piece{text, false}};
    std::vector<Piece> pieces;
    qsizetype cursor = 0;
    for (const auto& range : ranges) {
        if (cursor < range.start) pieces.push_back({text.sliced(cursor, range.start - cursor), false});
        if (range.end > range.start)
            pieces.push_back({text.sliced(range.start, range.end - range.start), true});
        cursor = range.end;
    }
    if (cursor < text.size()) pieces.push_back({text.sliced(cursor), false});
    return pieces;
}

QTextCharFormat highlightFormat(const PanelTheme& theme, const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(theme.searchHighlightForeground());
    format.setBackground(theme.searchHighlightBackground());
    return format;
}

QList<QTextLayout::FormatRange> formatRanges(const std::vector<Piece>& pieces,
                                             const QTextCharFormat& highlight)
{
    QList<QTextLayout::FormatRange> ranges;
    int start = 0;
    for (const Piece& piece : pieces) {
        if (piece.highlighted) ranges.append({start, int(piece.text.size()), highlight});
        start += int(piece.text.size());
    }
    return ranges;
}

} // namespace SearchHighlightText

} // namespace tulvo
