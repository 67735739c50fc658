#include "pin/PinnedContentPayloadResolver.h"

#include "core/FileURLPathDecoder.h"
#include "core/PlainText.h"
#include "core/RegularFile.h"
#include "core/TextRules.h"
#include "core/UTI.h"
#include "media/BoundedImageDecoder.h"
#include "media/VideoThumbnailMaker.h"
#include "pasteboard/PasteboardReader.h"
#include "pin/PinnedColorParser.h"
#include "platform/GeneralPasteboard.h"
#include "system/SecurityScopedFileAccess.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringConverter>
#include <QStringDecoder>

#include <array>

namespace tulvo {

namespace {

// An image file larger than this is not read: no picture the decoder accepts (100 megapixels) needs
// more bytes, and the whole file is held in memory with its decoded image.
constexpr qint64 kMaxImageFileBytes = 512LL * 1024 * 1024;

QString lowerExtension(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Bytes from outside decoded within the decoder's bounds; none when they are not an image.
std::optional<QImage> decodedImage(const QByteArray& bytes)
{
    ImageDecodeLimits limits;
    auto decoded = BoundedImageDecoder::decode(bytes, limits);
    if (!decoded || decoded->image.isNull()) return std::nullopt;
    return std::move(decoded->image);
}

QString pasteboardTypeForMimeType(const QMimeType& type)
{
    if (type.inherits(u"image/jpeg"_qs)) return UTI::jpeg;
    if (type.inherits(u"image/tiff"_qs)) return UTI::tiff;
    if (type.inherits(u"image/gif"_qs)) return UTI::gif;
    return UTI::png;
}

QString pasteboardTypeForFilePath(const QString& path)
{
    const QString ext = lowerExtension(path);
    if (ext == u"jpg" || ext == u"jpeg") return UTI::jpeg;
    if (ext == u"tiff" || ext == u"tif") return UTI::tiff;
    if (ext == u"gif") return UTI::gif;
    return UTI::png;
}

// The steps for one file, run inside access to it.
std::optional<PinnedContentPayload> payloadOfFile(const QString& path)
{
    if (auto image = PinnedImagePayloadResolver::payload(path))
        return PinnedContentPayload(std::move(*image));
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QString ext = lowerExtension(path);
    if (ext == u"pdf") return PinnedContentPayload(PinnedPDFPayload{path});
    if (UTI::isAudioFileExtension(ext)) return PinnedContentPayload(PinnedAudioPayload{path});
    if (auto text = PinnedTextFilePayloadLoader::payload(path)) return PinnedContentPayload(std::move(*text));
    return PinnedDocumentPayloadResolver::payload(path);
}

// A colour clip, or a text that is nothing but colours, becomes a colour pin.
bool readsAsColors(ClipKind kind)
{
    switch (kind) {
    case ClipKind::color:
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html: return true;
    case ClipKind::link:
    case ClipKind::image:
    case ClipKind::fileURL:
    case ClipKind::other: return false;
    }
    return false;
}

// The colour type's own data, when it is text (a colour clip without a plain-text form).
std::optional<QString> colorRepresentationText(const std::vector<Representation>& representations)
{
    for (const Representation& representation : representations) {
        if (representation.uti != UTI::color) continue;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(representation.data);
        if (!decoder.hasError() && !text.isEmpty()) return text;
    }
    return std::nullopt;
}

// The text of a file of 1 to kMaxBytes bytes that reads as text and is not blank, whatever its name.
std::optional<QString> textOfFile(const QString& filePath)
{
    // Nothing larger than the cap is read; an empty file is no text pin.
    const std::optional<QByteArray> bytes =
        RegularFile::read(filePath, PinnedTextFilePayloadLoader::kMaxBytes);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    // A byte-order mark names the encoding; otherwise UTF-8, and bytes that are not UTF-8 are read
    // as Latin-1, which every byte is.
    const auto marked = QStringConverter::encodingForData(*bytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) text = QString::fromLatin1(*bytes);
    if (text::trimmedWhitespaceAndNewlines(text).isEmpty()) return std::nullopt;
    return text;
}

template <typename Result>
Result withAccessTo(const SecurityScopedFileAccess& fileAccess, const QString& path,
                    Result (*body)(const QString&))
{
    return fileAccess.withAccess({path}, [&](const auto&) { return body(path); });
}

struct Classified {
    ClipKind kind;
    std::optional<QString> plainText;
};

Classified classify(const std::vector<Representation>& representations)
{
    QStringList utis;
    utis.reserve(static_cast<qsizetype>(representations.size()));
    for (const Representation& representation : representations)
        utis.append(representation.uti);
    std::optional<QString> plainText = PasteboardReader::derivePlainText(representations);
    return {classifyClipKind(utis, plainText), std::move(plainText)};
}

std::optional<PinnedContentPayload> payloadOfClip(const SecurityScopedFileAccess& fileAccess, ClipKind kind,
                                                  const QString& title,
                                                  const std::optional<QString>& storedPlainText,
                                                  const std::vector<Representation>& representations)
{
    if (auto image = PinnedImagePayloadResolver::payload(fileAccess, kind, title, representations))
        return PinnedContentPayload(std::move(*image));
    if (kind == ClipKind::fileURL) {
        const std::vector<QString> paths = FileURLPathDecoder::paths(representations);
        if (paths.size() != 1) return std::nullopt;
        return withAccessTo(fileAccess, paths.front(), &payloadOfFile);
    }
    std::optional<QString> text = storedPlainText && !storedPlainText->isEmpty()
                                      ? storedPlainText
                                      : PlainTextDecoding::text(representations);
    if (!text && kind == ClipKind::color) text = colorRepresentationText(representations);
    if (!text) return std::nullopt;
    if (const std::optional<QUrl> url = linkURL(text)) {
        const QString scheme = url->scheme().toLower();
        if (scheme == u"http" || scheme == u"https")
            return PinnedContentPayload(PinnedLinkPayload{*url, *text});
    }
    if (readsAsColors(kind))
        if (std::optional<PinnedColorPayload> colors = PinnedColorParser::payload(*text))
            return PinnedContentPayload(std::move(*colors));
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::link: return PinnedContentPayload(PinnedTextPayload{*text, title, false});
    default: return std::nullopt;
    }
}

} // namespace

std::vector<Representation> PinnedContentPayloadResolver::representations(GeneralPasteboard& pasteboard)
{
    const auto items = pasteboard.readItems(pasteboard.itemTypes(), GeneralPasteboard::MissingData::leaveOut);
    std::vector<Representation> all;
    if (!items) return all;
    for (const GeneralPasteboard::Item& item : *items)
        all.insert(all.end(), item.begin(), item.end());
    return all;
}

std::vector<PinnedContentPayload>
PinnedContentPayloadResolver::payloads(const SecurityScopedFileAccess& fileAccess,
                                       GeneralPasteboard& pasteboard)
{
    return payloads(fileAccess, representations(pasteboard));
}

std::vector<PinnedContentPayload>
PinnedContentPayloadResolver::payloads(const SecurityScopedFileAccess& fileAccess,
                                       const std::vector<Representation>& representations)
{
    std::vector<PinnedContentPayload> result;
    if (representations.empty()) return result;
    if (classify(representations).kind == ClipKind::fileURL) {
        const std::vector<QString> paths = FileURLPathDecoder::paths(representations);
        if (paths.size() >= 2) {
            // Each file on its own, inside access to that one path; the ones that resolve are kept.
            for (const QString& path : paths)
                if (auto payload = withAccessTo(fileAccess, path, &payloadOfFile))
                    result.push_back(std::move(*payload));
            return result;
        }
    }
    if (auto payload = PinnedContentPayloadResolver::payload(fileAccess, representations))
        result.push_back(std::move(*payload));
    return result;
}

std::optional<PinnedContentPayload>
PinnedContentPayloadResolver::payload(const SecurityScopedFileAccess& fileAccess,
                                      GeneralPasteboard& pasteboard)
{
    return payload(fileAccess, representations(pasteboard));
}

std::optional<PinnedContentPayload>
PinnedContentPayloadResolver::payload(const SecurityScopedFileAccess& fileAccess,
                                      const std::vector<Representation>& representations)
{
    if (representations.empty()) return std::nullopt;
    const Classified content = classify(representations);
    switch (content.kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::image:
    case ClipKind::fileURL:
    case ClipKind::color:
    case ClipKind::link: {
        const QString title =
            PasteboardReader::preview(content.kind, content.plainText, representations, std::nullopt);
        return payloadOfClip(fileAccess, content.kind, title, content.plainText, representations);
    }
    case ClipKind::other: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<PinnedContentPayload>
PinnedContentPayloadResolver::payload(const SecurityScopedFileAccess& fileAccess, const ClipItem& clip,
                                      const std::vector<Representation>& representations)
{
    return payloadOfClip(fileAccess, clip.kind, clip.preview, clip.plainText, representations);
}

std::optional<PinnedContentPayload>
PinnedContentPayloadResolver::payload(const SecurityScopedFileAccess& fileAccess,
                                      const QString& singleFilePath)
{
    return withAccessTo(fileAccess, singleFilePath, &payloadOfFile);
}

const QSet<QString>& PinnedImagePayloadResolver::imageFileExtensions()
{
    static const QSet<QString> extensions{u"png"_qs,  u"jpg"_qs,  u"jpeg"_qs, u"gif"_qs,
                                          u"tiff"_qs, u"tif"_qs,  u"bmp"_qs,  u"webp"_qs,
                                          u"heic"_qs, u"heif"_qs, u"ico"_qs};
    return extensions;
}

std::optional<PinnedImagePayload> PinnedImagePayloadResolver::payload(const QString& filePath)
{
    const QString ext = lowerExtension(filePath);
    if (UTI::isVideoFileExtension(ext)) {
        const std::optional<QByteArray> png =
            VideoThumbnailMaker::firstFramePNG(filePath, kVideoFrameMaxPixel);
        if (!png) return std::nullopt;
        std::optional<QImage> frame = decodedImage(*png);
        if (!frame) return std::nullopt;
        return PinnedImagePayload{std::move(*frame),
                                  *png,
                                  UTI::png,
                                  fileName(filePath),
                                  PinnedImagePayload::ImageFile{filePath},
                                  filePath,
                                  std::nullopt};
    }
    if (!imageFileExtensions().contains(ext)) return std::nullopt;
    const std::optional<QByteArray> bytes = RegularFile::read(filePath, kMaxImageFileBytes);
    if (!bytes) return std::nullopt;
    std::optional<QImage> image = decodedImage(*bytes);
    if (!image) return std::nullopt;
    return PinnedImagePayload{std::move(*image),
                              *bytes,
                              pasteboardTypeForFilePath(filePath),
                              fileName(filePath),
                              PinnedImagePayload::ImageFile{filePath},
                              std::nullopt,
                              std::nullopt};
}

std::optional<PinnedImagePayload>
PinnedImagePayloadResolver::payload(const SecurityScopedFileAccess& fileAccess, ClipKind kind,
                                    const QString& title, const std::vector<Representation>& representations)
{
    if (kind == ClipKind::fileURL) {
        const std::vector<QString> paths = FileURLPathDecoder::paths(representations);
        if (paths.size() != 1) return std::nullopt;
        return fileAccess.withAccess({paths.front()}, [&](const auto&) { return payload(paths.front()); });
    }
    if (kind != ClipKind::image) return std::nullopt;
    const Representation* best = bestImageRepresentation(representations);
    if (!best) return std::nullopt;
    std::optional<QImage> image = decodedImage(best->data);
    if (!image) return std::nullopt;
    return PinnedImagePayload{
        std::move(*image), best->data,  best->uti, title, PinnedImagePayload::ImageData{},
        std::nullopt,      std::nullopt};
}

std::optional<PinnedImagePayload>
PinnedImagePayloadResolver::payload(const SecurityScopedFileAccess& fileAccess, const ClipItem& clip,
                                    const std::vector<Representation>& representations)
{
    return payload(fileAccess, clip.kind, clip.preview, representations);
}

const Representation*
PinnedImagePayloadResolver::bestImageRepresentation(const std::vector<Representation>& representations)
{
    for (const QString* uti : std::array{&UTI::png, &UTI::tiff, &UTI::jpeg, &UTI::gif, &UTI::image})
        for (const Representation& representation : representations)
            if (representation.uti == *uti) return &representation;
    for (const Representation& representation : representations)
        if (UTI::isImage(representation.uti)) return &representation;
    return nullptr;
}

bool PinnedImagePayloadResolver::isPinnableMediaPath(const QString& path)
{
    const QString ext = lowerExtension(path);
    return imageFileExtensions().contains(ext) || UTI::isVideoFileExtension(ext);
}

std::optional<PinnedTextPayload> PinnedTextFilePayloadLoader::payload(const QString& filePath)
{
    if (!UTI::isPlainTextFileExtension(lowerExtension(filePath))) return std::nullopt;
    std::optional<QString> text = textOfFile(filePath);
    if (!text) return std::nullopt;
    return PinnedTextPayload{std::move(*text), fileName(filePath), false};
}

QMimeType PinnedDocumentPayloadResolver::contentType(const QString& filePath)
{
    // The first bytes are looked at only in a regular file: a FIFO would block the read.
    const QMimeDatabase types;
    return types.mimeTypeForFile(filePath, RegularFile::isRegular(filePath) ? QMimeDatabase::MatchDefault
                                                                            : QMimeDatabase::MatchExtension);
}

PinnedContentPayload PinnedDocumentPayloadResolver::payload(const QString& filePath)
{
    const QMimeType type = contentType(filePath);
    if (type.inherits(u"application/pdf"_qs)) return PinnedPDFPayload{filePath};
    if (type.name().startsWith(u"image/"_qs)) {
        if (const std::optional<QByteArray> bytes = RegularFile::read(filePath, kMaxImageFileBytes))
            if (std::optional<QImage> image = decodedImage(*bytes))
                return PinnedImagePayload{std::move(*image),
                                          *bytes,
                                          pasteboardTypeForMimeType(type),
                                          fileName(filePath),
                                          PinnedImagePayload::ImageFile{filePath},
                                          std::nullopt,
                                          std::nullopt};
        return PinnedFilePayload{filePath};
    }
    if (type.inherits(u"text/plain"_qs))
        if (std::optional<QString> text = textOfFile(filePath))
            return PinnedTextPayload{std::move(*text), fileName(filePath), false};
    return PinnedFilePayload{filePath};
}

} // namespace tulvo
