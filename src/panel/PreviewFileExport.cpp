#include "panel/PreviewFileExport.h"

#include "core/FileURLPathDecoder.h"
#include "core/PlainText.h"
#include "core/UTI.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <array>
#include <utility>

namespace tulvo::PreviewFileExport {

namespace {

const Representation* find(const std::vector<Representation>& representations, const QString& uti)
{
    for (const Representation& representation : representations)
        if (representation.uti == uti && !representation.data.isEmpty()) return &representation;
    return nullptr;
}

PreviewFileExportPayload data(const ClipItem& clip, QByteArray bytes, const QString& extension)
{
    return {PreviewDataFileExport{std::move(bytes), extension,
                                  safeBaseName(clip.preview) + QLatin1Char('.') + extension}};
}

} // namespace

QString safeBaseName(const QString& preview)
{
    QString base;
    base.reserve(preview.size());
    for (const QChar c : preview) {
        const bool unsafe = c == u'/' || c == u':' || c == u'\\' || c.category() == QChar::Other_Control ||
                            c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        base.append(unsafe ? QChar(u' ') : c);
    }
    base = base.simplified();
    // The cut falls between user-perceived characters: never inside a surrogate pair, an emoji
    // sequence or a letter with its combining marks.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype kept = 0;
    for (qsizetype count = 0; count < kMaxBaseLength; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) break;
        kept = next;
    }
    base = base.left(kept).trimmed();
    return base.isEmpty() ? QStringLiteral("Tulvo Clip") : base;
}

std::optional<PreviewFileExportPayload> payload(const ClipItem& clip,
                                                const std::vector<Representation>& representations)
{
    if (auto paths = FileURLPathDecoder::paths(representations); !paths.empty())
        return PreviewFileExportPayload{PreviewFileExportPayload::Files{std::move(paths)}};
    const std::array<std::pair<const QString*, QString>, 4> images{{{&UTI::png, QStringLiteral("png")},
                                                                    {&UTI::tiff, QStringLiteral("tiff")},
                                                                    {&UTI::jpeg, QStringLiteral("jpeg")},
                                                                    {&UTI::gif, QStringLiteral("gif")}}};
    for (const auto& [uti, extension] : images)
        if (const Representation* image = find(representations, *uti))
            return data(clip, image->data, extension);
    // Any other image goes out as it is, under the most common extension.
    for (const Representation& representation : representations)
        if (UTI::isImage(representation.uti) && !representation.data.isEmpty())
            return data(clip, representation.data, QStringLiteral("png"));
    if (const Representation* rtf = find(representations, UTI::rtf))
        return data(clip, rtf->data, QStringLiteral("rtf"));
    if (const Representation* html = find(representations, UTI::html))
        return data(clip, html->data, QStringLiteral("html"));
    // The text in whichever text type it was stored, written as UTF-8.
    if (auto text = PlainTextDecoding::utf8Data(representations); text && !text->isEmpty())
        return data(clip, std::move(*text), QStringLiteral("txt"));
    return std::nullopt;
}

QString uniqueDestinationPath(const QString& folder, const QString& filename)
{
    const QDir dir(folder);
    const QString first = dir.filePath(filename);
    // A dangling link still takes the name: it is not free.
    if (!QFileInfo(first).exists() && !QFileInfo(first).isSymLink()) return first;
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;
    const QString base = hasExtension ? filename.left(dot) : filename;
    const QString extension = hasExtension ? filename.mid(dot) : QString();
    for (int n = 2;; ++n) {
        // Joined, not formatted: a name may itself hold "%1" and the like.
        const QString candidate = dir.filePath(base + QLatin1Char(' ') + QString::number(n) + extension);
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

} // namespace tulvo::PreviewFileExport
