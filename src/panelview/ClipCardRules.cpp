#include "panelview/ClipCardRules.h"

#include "core/ClipColor.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "panel/PanelCategories.h"
#include "panelview/ClipListTitle.h"
#include "ui/PanelTheme.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tulvo::clipcard {

Metrics metrics(double cardWidth)
{
    if (cardWidth >= kCompactBelow) return Metrics{};
    return Metrics{.compact = true,
                   .cornerRadius = 12,
                   .headerHeight = 34,
                   .titleFontSize = 13,
                   .timeFontSize = 9.5,
                   .starSize = 9,
                   .trailingIconSide = 24,
                   .kindSymbolSize = 13,
                   .trailingInset = 5,
                   .chipFontSize = 10,
                   .chipMaxWidth = 64,
                   .abbreviationFieldFontSize = 11};
}

QString headerTitle(const ClipItem& clip, const Localizer& texts)
{
    if (clip.customTitle && !clip.customTitle->isEmpty()) return *clip.customTitle;
    if (clip.subkind == ClipSubkind::recording) return texts.text(QStringLiteral("clip.prefix.recording"));
    if (clip.subkind == ClipSubkind::screenshot) return texts.text(QStringLiteral("clip.prefix.screenshot"));
    if (clip.showsColorTile()) return texts.text(QStringLiteral("kind.color"));
    return texts.text(PanelCategories::clipKindLabelKey(clip.kind));
}

QColor abbreviationChipFill(const QColor& header)
{
    constexpr double kLightVeil = 0.22;
    constexpr double kDarkVeilStep = 0.05;
    const QColor light = colorFromHex(0xFFFFFF, kLightVeil);
    if (contrastRatio(Qt::white, composited(light, header)) >= kReadableTextContrast) return light;
    for (double opacity = kDarkVeilStep; opacity < 1; opacity += kDarkVeilStep) {
        const QColor dark = colorFromHex(0x000000, opacity);
        if (contrastRatio(Qt::white, composited(dark, header)) >= kReadableTextContrast) return dark;
    }
    return Qt::black;
}

QColor kindHeaderColor(const ClipItem& clip)
{
    if (clip.showsColorTile()) {
        if (const auto color = clip.parsedColor()) return QColor(color->red(), color->green(), color->blue());
    }
    if (clip.subkind == ClipSubkind::code) return colorFromHex(0x8A5CF6);
    switch (clip.kind) {
    case ClipKind::text: return colorFromHex(0xF5A623);
    case ClipKind::richText:
    case ClipKind::html: return colorFromHex(0xF2793A);
    case ClipKind::image: return colorFromHex(0xF04A55);
    case ClipKind::fileURL: return colorFromHex(isVideoFile(clip.subkind) ? 0x8F6BFF : 0x14B394);
    case ClipKind::color: return colorFromHex(0xFF7A45);
    case ClipKind::link: return colorFromHex(0x2F7BFF);
    case ClipKind::other: break;
    }
    return colorFromHex(0x8A8F9C);
}

QString fileTileSymbol(ClipSubkind subkind)
{
    switch (subkind) {
    case ClipSubkind::imageFile: return QStringLiteral("photo");
    case ClipSubkind::videoFile:
    case ClipSubkind::recording: return QStringLiteral("video");
    case ClipSubkind::audioFile: return QStringLiteral("waveform");
    case ClipSubkind::archiveFile: return QStringLiteral("archivebox");
    case ClipSubkind::documentFile: return QStringLiteral("doc.text");
    default: return QStringLiteral("doc");
    }
}

QString kindSymbol(const ClipItem& clip)
{
    if (clip.subkind == ClipSubkind::code) return QStringLiteral("chevron.left.forwardslash.chevron.right");
    switch (clip.kind) {
    case ClipKind::text: return QStringLiteral("text.alignleft");
    case ClipKind::richText:
    case ClipKind::html: return QStringLiteral("doc.richtext");
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return fileTileSymbol(clip.subkind);
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::other: break;
    }
    return QStringLiteral("questionmark.square");
}

QString footerText(const ClipItem& clip, const FooterFacts& facts, const Localizer& texts)
{
    switch (clip.kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
        if (facts.totalCharacterCount)
            return texts.text(QStringLiteral("panel.card.characters"),
                              static_cast<std::int64_t>(*facts.totalCharacterCount));
        return localizedByteCount(texts, clip.byteSize);
    case ClipKind::image: {
        QStringList parts;
        if (clip.customTitle && !clip.customTitle->isEmpty()) parts << *clip.customTitle;
        if (facts.imagePixelSize)
            parts << QStringLiteral("%1 × %2")
                         .arg(static_cast<qint64>(facts.imagePixelSize->width()))
                         .arg(static_cast<qint64>(facts.imagePixelSize->height()));
        parts << localizedByteCount(texts, clip.byteSize);
        return parts.join(QStringLiteral(" · "));
    }
    default: return ClipListTitle::title(clip, texts);
    }
}

Body body(const ClipItem& clip, bool hasThumbnail)
{
    if (clip.showsColorTile() && clip.parsedColor()) return Body::color;
    if (clip.kind == ClipKind::fileURL) return Body::file;
    if (hasThumbnail) return Body::image;
    if (clip.kind == ClipKind::image) return Body::placeholder;
    if (clip.kind == ClipKind::link) return Body::link;
    return Body::text;
}

bool linkShowsIcon(const ClipItem& clip)
{
    const auto url = clip.navigableURL();
    if (!url) return false;
    const QString scheme = url->scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QString> linkHost(const ClipItem& clip)
{
    const auto url = clip.navigableURL();
    if (!url || url->host().isEmpty()) return std::nullopt;
    return url->host();
}

double fileIconSide(double cardWidth)
{
    return std::min(std::max(cardWidth / 2, kFileIconMinSide), kFileIconMaxSide);
}

double swatchDiameter(const QSizeF& bodySize)
{
    return kSwatchFraction * std::min(bodySize.width(), bodySize.height());
}

QString loadTaskID(const ClipItem& clip)
{
    // Joined, not filled in: a path may hold "%1" itself.
    return QString::number(clip.id) + u'-' + clip.thumbPath.value_or(QString()) + u'-' +
           (clip.isSnippet ? QStringLiteral("true") : QStringLiteral("false"));
}

QRectF snapshotRect(const QRectF& cardFrame, const QRectF& regionFrame)
{
    if (cardFrame.height() <= 1) return QRectF(QPointF(0, 0), regionFrame.size());
    return QRectF(cardFrame.topLeft() - regionFrame.topLeft(), cardFrame.size());
}

namespace {

// ICU's name of an interface language.
icu::Locale icuLocale(const QString& languageCode)
{
    if (languageCode == QLatin1String("zh-Hant")) return icu::Locale("zh_Hant");
    if (languageCode == QLatin1String("zh")) return icu::Locale("zh_Hans");
    return icu::Locale(languageCode.toStdString().c_str());
}

// One formatter, made on first use and replaced only when the language changes.
struct RelativeFormatter {
    QString code;
    std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
};

icu::RelativeDateTimeFormatter* relativeFormatter(const QString& languageCode)
{
    static RelativeFormatter shared;
    if (!shared.formatter || shared.code != languageCode) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icuLocale(languageCode), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status)) return nullptr;
        shared.formatter = std::move(made);
        shared.code = languageCode;
    }
    return shared.formatter.get();
}

} // namespace

QString relativeAge(double ageSeconds, const QString& languageCode)
{
    // Always the past, and never less than a second.
    const double seconds = std::isfinite(ageSeconds) && ageSeconds >= 1 ? ageSeconds : 1;
    double value = seconds;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    if (seconds >= 365 * 86400.0) {
        value = seconds / (365 * 86400.0);
        unit = UDAT_REL_UNIT_YEAR;
    } else if (seconds >= 30 * 86400.0) {
        value = seconds / (30 * 86400.0);
        unit = UDAT_REL_UNIT_MONTH;
    } else if (seconds >= 7 * 86400.0) {
        value = seconds / (7 * 86400.0);
        unit = UDAT_REL_UNIT_WEEK;
    } else if (seconds >= 86400) {
        value = seconds / 86400;
        unit = UDAT_REL_UNIT_DAY;
    } else if (seconds >= 3600) {
        value = seconds / 3600;
        unit = UDAT_REL_UNIT_HOUR;
    } else if (seconds >= 60) {
        value = seconds / 60;
        unit = UDAT_REL_UNIT_MINUTE;
    }
    value = std::floor(value);
    icu::RelativeDateTimeFormatter* formatter = relativeFormatter(languageCode);
    if (!formatter) return {};
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    formatter->formatNumeric(-value, unit, out, status);
    if (U_FAILURE(status)) return {};
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString absoluteTime(TimePoint time, const QString& languageCode)
{
    const QLocale locale(QString(languageCode).replace(QLatin1Char('-'), QLatin1Char('_')));
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time * 1000));
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::ShortFormat);
}

} // namespace tulvo::clipcard
