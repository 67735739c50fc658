#include "panel/DragOutContents.h"

#include "core/ClipStore.h"
#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "panel/ClipImages.h"
#include "panel/DragTempFiles.h"
#include "panel/RepresentationLookup.h"

#include <QFileInfo>
#include <QMimeData>
#include <QStringDecoder>

namespace tulvo::DragOutContents {

namespace {

const QString kDefaultStem = QStringLiteral("Tulvo");

// Path separators and characters that have no place in a file name become a space.
bool breaksName(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('\\') ||
           c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

std::optional<QString> strictUtf8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

QString suggestedName(const ClipItem& clip, const QString& extension)
{
    const QString source =
        clip.customTitle && !clip.customTitle->isEmpty() ? *clip.customTitle : kDefaultStem;
    // Each run of breaking characters becomes one space.
    QString stem;
    stem.reserve(source.size());
    bool inBreak = false;
    for (const QChar c : source) {
        if (breaksName(c)) {
            inBreak = true;
            continue;
        }
        if (inBreak && !stem.isEmpty()) stem.append(QLatin1Char(' '));
        inBreak = false;
        stem.append(c);
    }
    stem = stem.trimmed();
    if (stem.isEmpty()) stem = kDefaultStem;
    if (stem.size() > kMaxNameStemLength) {
        qsizetype length = kMaxNameStemLength;
        // Never split a character in two.
        if (stem.at(length - 1).isHighSurrogate()) --length;
        stem.truncate(length);
    }
    // A name of dots alone would name the folder itself or its parent.
    if (stem == QLatin1String(".") || stem == QLatin1String("..")) stem = kDefaultStem;
    return stem + QLatin1Char('.') + extension;
}

std::optional<QString> resolvePlainText(const std::vector<Representation>& representations, std::int64_t id,
                                        ClipStore& store)
{
    if (const Representation* text = firstOfType(representations, UTI::plainText))
        if (auto decoded = strictUtf8(text->data)) return decoded;
    auto preview = store.plainText(id, kPlainTextLimit);
    if (!preview || !*preview || (*preview)->text.isEmpty()) return std::nullopt;
    return (*preview)->text;
}

ResolvedDragContents resolve(const DragItemSpec& spec, ClipStore& store, const DragTempFiles& files)
{
    ResolvedDragContents resolved;
    const auto representations = store.representations(spec.id);
    if (!representations) return resolved;
    const auto& reps = *representations;
    const auto dataOf = [&](const QString& uti) -> std::optional<QByteArray> {
        if (const Representation* found = firstOfType(reps, uti)) return found->data;
        return std::nullopt;
    };

    switch (spec.kind) {
    case ClipKind::richText: {
        DragContent content;
        content.rtf = dataOf(UTI::rtf);
        content.plainText = resolvePlainText(reps, spec.id, store);
        resolved.contents.push_back(std::move(content));
        break;
    }
    case ClipKind::html: {
        DragContent content;
        content.html = dataOf(UTI::html);
        content.plainText = resolvePlainText(reps, spec.id, store);
        resolved.contents.push_back(std::move(content));
        break;
    }
    case ClipKind::image: {
        auto png = ClipImages::pngData(reps);
        if (!png) break;
        DragContent content;
        if (auto path = files.write(spec.imageName, *png)) {
            content.fileURL = QUrl::fromLocalFile(*path);
            resolved.temporaryFolders.push_back(QFileInfo(*path).absolutePath());
        }
        content.pngData = std::move(png);
        resolved.contents.push_back(std::move(content));
        break;
    }
    case ClipKind::fileURL:
        for (const QString& path : FileURLPathDecoder::paths(reps)) {
            DragContent content;
            content.fileURL = QUrl::fromLocalFile(path);
            resolved.contents.push_back(std::move(content));
        }
        break;
    case ClipKind::text:
    case ClipKind::color:
    case ClipKind::link:
    case ClipKind::other:
        if (auto text = resolvePlainText(reps, spec.id, store)) {
            DragContent content;
            content.plainText = std::move(text);
            resolved.contents.push_back(std::move(content));
        }
        break;
    }
    return resolved;
}

std::unique_ptr<QMimeData> makeMimeData(const std::vector<DragContent>& items)
{
    auto mime = std::make_unique<QMimeData>();
    QStringList texts;
    QList<QUrl> urls;
    for (const DragContent& item : items) {
        if (item.plainText) texts.append(*item.plainText);
        if (item.rtf && !mime->hasFormat(QStringLiteral("text/rtf")))
            mime->setData(QStringLiteral("text/rtf"), *item.rtf);
        if (item.html && !mime->hasHtml()) mime->setHtml(QString::fromUtf8(*item.html));
        if (item.pngData && !mime->hasFormat(QStringLiteral("image/png")))
            mime->setData(QStringLiteral("image/png"), *item.pngData);
        if (item.fileURL) urls.append(*item.fileURL);
    }
    if (!texts.isEmpty()) mime->setText(texts.join(QLatin1Char('\n')));
    if (!urls.isEmpty()) mime->setUrls(urls);
    return mime;
}

} // namespace tulvo::DragOutContents
