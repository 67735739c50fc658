#include "pasteboard/PasteboardReader.h"

#include "core/ClipColor.h"
#include "core/ClipKind.h"
#include "core/ContentHash.h"
#include "core/FileURLPathDecoder.h"
#include "core/PlainText.h"
#include "core/TextRules.h"
#include "core/TitleHeuristic.h"
#include "core/UTI.h"
#include "media/BoundedImageDecoder.h"
#include "pasteboard/RtfReader.h"
#include "pasteboard/SensitiveFilter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

namespace tulvo::pasteboard_reader_detail {

// Decoding stays bounded on large payloads.
constexpr qsizetype kTextPrefixBytes = 8192;
constexpr qsizetype kHTMLPlainTextBytes = 16384;
constexpr qsizetype kHTMLLabelBytes = 4096;

constexpr QStringView kPreviewSeparator = u" \u00B7 ";
constexpr QStringView kDimensionsSeparator = u" \u00D7 ";

const Representation* firstOfType(const std::vector<Representation>& representations, const QString& uti)
{
    const auto found =
        std::ranges::find_if(representations, [&](const Representation& rep) { return rep.uti == uti; });
    return found == representations.end() ? nullptr : &*found;
}

QStringList typesOf(const std::vector<Representation>& representations)
{
    QStringList types;
    types.reserve(static_cast<qsizetype>(representations.size()));
    for (const Representation& rep : representations)
        types.append(rep.uti);
    return types;
}

std::optional<QString> decodedPrefix(const Representation& rep, qsizetype maxBytes, QStringView asType)
{
    return PlainTextDecoding::decodePrefix(rep.data.first(std::min(maxBytes, rep.data.size())), asType);
}

std::optional<QString> ownPlainText(const std::vector<Representation>& representations);
std::optional<QString> rtfPlainText(const std::vector<Representation>& representations);

// Every non-empty decoding of a text representation, preferred types first.
QStringList allPlainTextCandidates(const std::vector<Representation>& representations)
{
    QStringList candidates;
    for (const QString& uti : PlainTextDecoding::preferredUTIs()) {
        for (const Representation& rep : representations) {
            if (rep.uti != uti) continue;
            if (auto text = decodedPrefix(rep, kTextPrefixBytes, uti); text && !text->isEmpty())
                candidates.append(std::move(*text));
        }
    }
    return candidates;
}

// The visible text of (possibly cut) HTML: comments and tags become spaces, a handful of entities
// are decoded, white space is collapsed.
QString strippedHTML(const QString& html)
{
    static const QRegularExpression comment(QStringLiteral("<!--[\\s\\S]*?-->"));
    static const QRegularExpression openComment(QStringLiteral("<!--[\\s\\S]*$"));
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression openTag(QStringLiteral("<[a-zA-Z/!][^>]*$"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);

    QString text = html;
    text.replace(comment, QStringLiteral(" "));
    text.replace(openComment, QStringLiteral(" "));
    text.replace(tag, QStringLiteral(" "));
    text.replace(openTag, QStringLiteral(" "));
    // "&amp;" goes first, so "&amp;lt;" ends as "<".
    text.replace(u"&amp;"_qs, u"&"_qs);
    text.replace(u"&lt;"_qs, u"<"_qs);
    text.replace(u"&gt;"_qs, u">"_qs);
    text.replace(u"&quot;"_qs, u"\""_qs);
    text.replace(u"&#39;"_qs, u"'"_qs);
    text.replace(u"&nbsp;"_qs, u" "_qs);
    text.replace(whitespace, QStringLiteral(" "));
    return text::trimmedWhitespaceAndNewlines(text);
}

// The first text representation, by type preference and then by order.
const Representation* plainTextData(const std::vector<Representation>& representations)
{
    for (const QString& uti : PlainTextDecoding::preferredUTIs()) {
        if (const Representation* rep = firstOfType(representations, uti)) return rep;
    }
    return nullptr;
}

std::optional<QByteArray> firstImageData(const std::vector<Representation>& representations)
{
    const auto found = std::ranges::find_if(representations,
                                            [](const Representation& rep) { return UTI::isImage(rep.uti); });
    if (found == representations.end()) return std::nullopt;
    return found->data;
}

// The extension of a path's last component, without the dot; empty when it has none. A leading
// dot (a hidden file's name) is no extension.
QString pathExtension(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    const qsizetype dot = path.lastIndexOf(u'.', end - 1);
    if (dot <= slash + 1) return {};
    return path.sliced(dot + 1, end - dot - 1);
}

QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0 || end == 1) return path.first(end);
    return path.sliced(slash + 1, end - slash - 1);
}

// Whether something (file or folder) is at `path`. Only its metadata is looked at.
bool pathExists(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

ClipSubkind detectSubkind(ClipKind kind, const std::optional<QString>& plainText,
                          const std::vector<QString>& paths)
{
    if (kind == ClipKind::fileURL && paths.size() == 1) {
        const QString ext = pathExtension(paths.front());
        if (UTI::isImageFileExtension(ext)) return ClipSubkind::imageFile;
        if (UTI::isVideoFileExtension(ext)) return ClipSubkind::videoFile;
        if (UTI::isAudioFileExtension(ext)) return ClipSubkind::audioFile;
        if (UTI::isArchiveFileExtension(ext)) return ClipSubkind::archiveFile;
        if (UTI::isDocumentFileExtension(ext)) return ClipSubkind::documentFile;
    }
    return detectClipSubkind(kind, plainText);
}

QStringList toStringList(const std::vector<QString>& paths)
{
    return QStringList(paths.begin(), paths.end());
}

QString contentHash(ClipKind kind, const std::vector<Representation>& representations,
                    const std::optional<QString>& plainText, const std::vector<QString>& paths)
{
    switch (kind) {
    case ClipKind::fileURL: return ContentHash::fileURLs(toStringList(paths));
    case ClipKind::image: return ContentHash::image(firstImageData(representations).value_or(QByteArray()));
    default: break;
    }
    // The whole text representation, not the decoded prefix: long texts that share a beginning
    // stay apart.
    if (const Representation* text = plainTextData(representations)) return ContentHash::textData(text->data);
    if (plainText && !plainText->isEmpty()) return ContentHash::text(*plainText);
    return ContentHash::representations(representations);
}

// The name of the application that produced rich content, known from markers in its HTML.
std::optional<QString> proprietaryPayloadLabel(const std::vector<Representation>& representations)
{
    const Representation* html = firstOfType(representations, UTI::html);
    if (!html) return std::nullopt;
    const auto text = decodedPrefix(*html, kHTMLLabelBytes, UTI::html);
    if (!text) return std::nullopt;
    if (text->contains(u"(figma)") || text->contains(u"(figmeta)")) return u"Figma"_qs;
    if (text->contains(u"google-sheets-html-origin")) return u"Google Sheets"_qs;
    if (text->contains(u"docs-internal-guid-")) return u"Google Docs"_qs;
    return std::nullopt;
}

// "width × height" of the first image in the bytes, read from the image's header only: the pixels
// are never decoded here, whatever size the header claims.
std::optional<QString> imageDimensionsTitle(const std::optional<QByteArray>& data)
{
    if (!data || data->isEmpty()) return std::nullopt;
    const std::expected<QSize, ImageDecodeError> header = BoundedImageDecoder::headerSize(*data);
    if (!header) return std::nullopt;
    const QSize size = *header;
    return QString::number(size.width()).append(kDimensionsSeparator).append(QString::number(size.height()));
}

} // namespace tulvo::pasteboard_reader_detail

namespace tulvo {

bool PasteboardReader::hasContent(const RawPasteboard& raw)
{
    const auto& metadata = UTI::metadataMarkers();
    return std::ranges::any_of(raw.representations,
                               [&](const Representation& rep) { return !metadata.contains(rep.uti); });
}

std::optional<CapturedClip> PasteboardReader::makeClip(const RawPasteboard& raw, const CaptureConfig& config,
                                                       TimePoint now) const
{
    using namespace pasteboard_reader_detail;

    if (!hasContent(raw)) return std::nullopt;
    const std::optional<QString> sourceBundleID = raw.source ? raw.source->bundleID : std::nullopt;
    if (!SensitiveFilter::allows(typesOf(raw.representations), sourceBundleID, raw.frontmostBundleID, config))
        return std::nullopt;

    std::vector<Representation> kept;
    kept.reserve(raw.representations.size());
    const auto& metadata = UTI::metadataMarkers();
    for (const Representation& rep : raw.representations) {
        if (!metadata.contains(rep.uti)) kept.push_back(rep);
    }

    CapturedClip clip;
    // The hash stays with the copy's own text: two RTF documents of the same words in different
    // formatting are different clips.
    const std::optional<QString> ownText = ownPlainText(kept);
    clip.plainText = ownText ? ownText : rtfPlainText(kept);
    clip.kind = classifyClipKind(typesOf(kept), clip.plainText);

    // Only file clips, and copies that may yet turn out to be files, need their paths.
    std::vector<QString> paths;
    if (clip.kind == ClipKind::other || clip.kind == ClipKind::fileURL)
        paths = FileURLPathDecoder::paths(kept);
    // Types the classifier does not know may still name files: a copy of an existing file is a file clip.
    if (clip.kind == ClipKind::other && std::ranges::any_of(paths, pathExists)) clip.kind = ClipKind::fileURL;

    clip.subkind = detectSubkind(clip.kind, clip.plainText, paths);
    clip.contentHash = contentHash(clip.kind, kept, ownText, paths);
    clip.preview = preview(clip.kind, clip.plainText, kept, raw.source);

    clip.totalBytes =
        std::accumulate(kept.begin(), kept.end(), std::int64_t{0},
                        [](std::int64_t sum, const Representation& rep) { return sum + rep.byteSize(); });
    clip.representations = std::move(kept);
    clip.source = raw.source;
    clip.capturedAt = now;
    return clip;
}

CapturedClip PasteboardReader::textClip(const QString& text, TimePoint now)
{
    CapturedClip clip;
    const QByteArray utf8 = text.toUtf8();
    clip.representations = {Representation{UTI::plainText, utf8}};
    clip.kind = classifyClipKind({UTI::plainText}, text);
    clip.subkind = detectClipSubkind(clip.kind, text);
    clip.preview = preview(clip.kind, text, clip.representations, std::nullopt);
    clip.contentHash = ContentHash::text(text);
    clip.plainText = text;
    clip.totalBytes = utf8.size();
    clip.capturedAt = now;
    return clip;
}

QString PasteboardReader::contentHashOf(ClipKind kind, const std::vector<Representation>& representations)
{
    std::vector<QString> paths;
    if (kind == ClipKind::fileURL) paths = FileURLPathDecoder::paths(representations);
    return pasteboard_reader_detail::contentHash(
        kind, representations, pasteboard_reader_detail::ownPlainText(representations), paths);
}

namespace pasteboard_reader_detail {

// The text of the text and HTML representations: what a clip is told apart by.
std::optional<QString> ownPlainText(const std::vector<Representation>& representations)
{
    QStringList candidates = allPlainTextCandidates(representations);
    // Only the first HTML representation is ever decoded.
    if (const Representation* html = firstOfType(representations, UTI::html)) {
        if (const auto decoded = decodedPrefix(*html, kHTMLPlainTextBytes, UTI::html)) {
            if (QString stripped = strippedHTML(*decoded); !stripped.isEmpty())
                candidates.append(std::move(stripped));
        }
    }

    if (auto color = ClipColor::preferredDisplayText(candidates)) return color;
    if (const Representation* text = plainTextData(representations))
        return decodedPrefix(*text, kTextPrefixBytes, text->uti);
    if (!candidates.isEmpty()) return candidates.front();
    return std::nullopt;
}

// The words of the first RTF representation, for a copy that offers no text of its own. A document
// above the reader's bound gives the words of its beginning.
std::optional<QString> rtfPlainText(const std::vector<Representation>& representations)
{
    const Representation* rtf = firstOfType(representations, UTI::rtf);
    if (!rtf) return std::nullopt;
    QString text =
        RtfReader::plainText(rtf->data.first(std::min(rtf->data.size(), RtfReader::maxInputBytes)));
    text.truncate(kTextPrefixBytes);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

} // namespace pasteboard_reader_detail

std::optional<QString> PasteboardReader::derivePlainText(const std::vector<Representation>& representations)
{
    using namespace pasteboard_reader_detail;
    if (auto text = ownPlainText(representations)) return text;
    return rtfPlainText(representations);
}

QString PasteboardReader::preview(ClipKind kind, const std::optional<QString>& plainText,
                                  const std::vector<Representation>& representations,
                                  const std::optional<SourceApp>& source)
{
    using namespace pasteboard_reader_detail;

    const std::optional<QString> label = proprietaryPayloadLabel(representations);

    std::optional<QString> base;
    if (plainText && !plainText->isEmpty()) {
        // Kept even when empty (a text of white space only): such a clip shows no preview.
        base = TitleHeuristic::title(*plainText);
    } else if (kind == ClipKind::color) {
        base = u"Color"_qs;
    } else if (kind == ClipKind::fileURL) {
        const std::vector<QString> paths = FileURLPathDecoder::paths(representations);
        base = paths.empty() ? u"File"_qs : lastPathComponent(paths.front());
    } else if (kind == ClipKind::image) {
        base = imageDimensionsTitle(firstImageData(representations)).value_or(u"Image"_qs);
    }

    if (label && base) return QString(*label).append(kPreviewSeparator).append(*base);
    if (label) return *label;
    if (base) return *base;
    if (source && source->name) return *source->name;
    return u"Clip"_qs;
}

} // namespace tulvo
