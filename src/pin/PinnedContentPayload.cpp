#include "pin/PinnedContentPayload.h"

#include "pasteboard/OwnPasteboard.h"
#include "platform/GeneralPasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tulvo {

template <typename Tag> QString PinnedPathPayload<Tag>::title() const
{
    // A folder's path may end in a slash; its name is still its last component.
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

template struct PinnedPathPayload<pinned_payload_tag::File>;
template struct PinnedPathPayload<pinned_payload_tag::PDF>;
template struct PinnedPathPayload<pinned_payload_tag::Audio>;
template struct PinnedPathPayload<pinned_payload_tag::Document>;

QString PinnedLinkPayload::title() const
{
    const QString host = url.host();
    return host.isEmpty() ? text : host;
}

namespace {

// A component 0 ... 1 as 0 ... 255, rounded (halves away from zero) and kept within a byte.
int byteOf(double component)
{
    return static_cast<int>(std::clamp(std::round(component * 255.0), 0.0, 255.0));
}

QString twoHexDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

constexpr std::size_t kTitleColors = 4;

} // namespace

QString PinnedColor::hex() const
{
    QString text =
        u'#' + twoHexDigits(byteOf(red)) + twoHexDigits(byteOf(green)) + twoHexDigits(byteOf(blue));
    // An opaque colour shows no alpha.
    if (const int a = byteOf(alpha); a <= 254) text += twoHexDigits(a);
    return text;
}

QString PinnedColorPayload::title() const
{
    QStringList parts;
    for (std::size_t i = 0; i < colors.size() && i < kTitleColors; ++i)
        parts.append(colors[i].hex());
    QString text = parts.join(u' ');
    if (colors.size() > kTitleColors) text += QStringLiteral(" …");
    return text;
}

QString PinnedContentPayload::title() const
{
    return std::visit(
        [](const auto& record) -> QString {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, PinnedImagePayload> ||
                          std::is_same_v<Record, PinnedTextPayload>)
                return record.title;
            else
                return record.title();
        },
        value);
}

QSizeF PinnedContentPayload::minimumStickerSize() const
{
    if (as<PinnedAudioPayload>()) return {240, 96};
    if (as<PinnedColorPayload>()) return {72, 72};
    return {160, 90};
}

bool PinnedContentPayload::allowsImageTransforms() const
{
    const auto* image = as<PinnedImagePayload>();
    return image && !image->videoPath;
}

bool PinnedContentPayload::allowsSaveToFile() const
{
    return as<PinnedImagePayload>() != nullptr;
}

bool PinnedContentPayload::allowsAnnotationEditing() const
{
    const auto* image = as<PinnedImagePayload>();
    return image && !image->videoPath && !PinnedImageFrameCount::isMultiFrame(image->data);
}

QString PinnedContentPayload::colorsText(const PinnedColorPayload& payload)
{
    QStringList lines;
    for (const PinnedColor& color : payload.colors)
        lines.append(color.name ? *color.name + QStringLiteral(": ") + color.hex() : color.hex());
    return lines.join(u'\n');
}

bool PinnedContentPayload::copyToPasteboard(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ledger) const
{
    constexpr OwnPasteboardWrite kKind = OwnPasteboardWrite::derived;
    // Writes to any other clipboard are nobody's to register.
    OwnPasteboardLedger* const registering = pasteboard.isGeneral() ? &ledger : nullptr;
    const auto fileURL = [&](const QString& path) {
        return OwnPasteboard::writeFileURLs(pasteboard, {QUrl::fromLocalFile(path)}, kKind, registering);
    };
    const auto string = [&](const QString& text) {
        return OwnPasteboard::writeString(kKind, text, pasteboard, registering);
    };
    return std::visit(
        [&](const auto& record) -> bool {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, PinnedImagePayload>) {
                // A video pin copies its movie, not the frame it shows.
                if (record.videoPath) return fileURL(*record.videoPath);
                return OwnPasteboard::writeData(kKind, record.data, record.pasteboardType, pasteboard,
                                                registering);
            } else if constexpr (std::is_same_v<Record, PinnedTextPayload>) {
                return string(record.text);
            } else if constexpr (std::is_same_v<Record, PinnedLinkPayload>) {
                return string(QString::fromUtf8(record.url.toEncoded()));
            } else if constexpr (std::is_same_v<Record, PinnedColorPayload>) {
                return string(colorsText(record));
            } else {
                return fileURL(record.path);
            }
        },
        value);
}

bool PinnedImageFrameCount::isMultiFrame(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&buffer);
    // Only the header is read: the count of frames an animation or a multi-page image declares.
    return reader.imageCount() > 1;
}

} // namespace tulvo
