#include "platform/x11/MimeTypeTable.h"

#include "core/UTI.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <limits>

namespace tulvo::MimeTypeTable {

namespace mime_table_detail {

const QString utf8PlainTextMime = QStringLiteral("text/plain;charset=utf-8");
const QString utf8String = QStringLiteral("UTF8_STRING");
const QString plainTextMime = QStringLiteral("text/plain");
const QString latin1String = QStringLiteral("STRING");
const QString compatibilityText = QStringLiteral("TEXT");
const QString htmlMime = QStringLiteral("text/html");
const QString uriListMime = QStringLiteral("text/uri-list");
const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
const QStringList rtfMimes{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};

struct ImageMime {
    QString mime;
    const QString& uti;
};

// One image is offered in many encodings by some owners; the first offered in this order is read.
const std::vector<ImageMime>& imageMimes()
{
    static const std::vector<ImageMime> mimes{
        {QStringLiteral("image/png"), UTI::png},
        {QStringLiteral("image/jpeg"), UTI::jpeg},
        {QStringLiteral("image/gif"), UTI::gif},
        {QStringLiteral("image/tiff"), UTI::tiff},
    };
    return mimes;
}

bool isUTF8TextTarget(const QString& target)
{
    // The charset parameter of a MIME type is case-insensitive.
    return target.compare(utf8PlainTextMime, Qt::CaseInsensitive) == 0 || target == utf8String ||
           target == plainTextMime;
}

// The URIs of a URI list: lines ended by CRLF (a lone LF is accepted), comments start with '#'.
QList<QByteArray> uriLines(const QByteArray& data)
{
    QList<QByteArray> uris;
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        uris.push_back(trimmed);
    }
    return uris;
}

// The scheme of a URI, lower-cased; empty when the text does not start with one.
QByteArray uriScheme(const QByteArray& uri)
{
    const qsizetype colon = uri.indexOf(':');
    if (colon <= 0) return {};
    const QByteArray scheme = uri.left(colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
    for (char c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
    }
    return scheme.toLower();
}

std::optional<Representation> uriRepresentation(const QByteArray& uri)
{
    const QByteArray scheme = uriScheme(uri);
    if (scheme.isEmpty()) return std::nullopt;
    return Representation{scheme == "file" ? UTI::fileURL : UTI::url, uri};
}

QByteArray htmlAsUTF8(const QByteArray& data)
{
    if (data.size() < 2) return data;
    const auto b0 = static_cast<unsigned char>(data[0]);
    const auto b1 = static_cast<unsigned char>(data[1]);
    std::optional<QStringDecoder::Encoding> encoding;
    if (b0 == 0xFF && b1 == 0xFE) encoding = QStringDecoder::Utf16LE;
    if (b0 == 0xFE && b1 == 0xFF) encoding = QStringDecoder::Utf16BE;
    if (!encoding) return data;
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(data).sliced(2));
    if (decoder.hasError()) return data;
    return text.toUtf8();
}

// The text of a URI list, as the desktop's file managers offer it to text fields: one line per
// URI, local files as their paths.
QByteArray uriListText(const QList<QByteArray>& uris)
{
    QStringList lines;
    for (const QByteArray& uri : uris) {
        // A file on another host has no local path: it stays a URL.
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        const bool local = url.isLocalFile() && (url.host().isEmpty() || url.host() == u"localhost");
        lines << (local ? url.toLocalFile() : QString::fromUtf8(uri));
    }
    return lines.join(u'\n').toUtf8();
}

} // namespace mime_table_detail

ReadPlan planRead(const QStringList& offeredTargets)
{
    using namespace mime_table_detail;

    // Where each target was first offered.
    QHash<QString, qsizetype> positions;
    QStringList targets;
    for (const QString& target : offeredTargets) {
        if (positions.contains(target)) continue;
        positions.insert(target, targets.size());
        targets.push_back(target);
    }

    ReadPlan plan;
    for (const QString& target : targets) {
        if (UTI::doNotRecordMarkers().contains(target)) {
            plan.marker = target;
            return plan;
        }
    }
    plan.readsPasswordHint = positions.contains(passwordManagerHint);

    auto offered = [&](const QString& target, const QString& uti, TargetDecoding decoding) {
        return TargetRead{target, uti, decoding, positions.value(target)};
    };
    auto addChoice = [&](std::vector<TargetRead> candidates) {
        if (!candidates.empty()) plan.choices.push_back(ReadChoice{std::move(candidates)});
    };

    std::vector<TargetRead> text;
    for (const QString& target : targets)
        if (isUTF8TextTarget(target))
            text.push_back(offered(target, UTI::plainText, TargetDecoding::verbatim));
    if (text.empty() && positions.contains(latin1String))
        text.push_back(offered(latin1String, UTI::plainText, TargetDecoding::latin1Text));
    addChoice(std::move(text));

    if (positions.contains(htmlMime)) addChoice({offered(htmlMime, UTI::html, TargetDecoding::html)});

    std::vector<TargetRead> rtf;
    for (const QString& target : targets)
        if (rtfMimes.contains(target)) rtf.push_back(offered(target, UTI::rtf, TargetDecoding::verbatim));
    addChoice(std::move(rtf));

    std::vector<TargetRead> image;
    for (const ImageMime& entry : imageMimes())
        if (positions.contains(entry.mime))
            image.push_back(offered(entry.mime, entry.uti, TargetDecoding::verbatim));
    addChoice(std::move(image));

    std::vector<TargetRead> files;
    if (positions.contains(uriListMime))
        files.push_back(offered(uriListMime, UTI::fileURL, TargetDecoding::uriList));
    if (positions.contains(gnomeCopiedFiles))
        files.push_back(offered(gnomeCopiedFiles, UTI::fileURL, TargetDecoding::gnomeCopiedFiles));
    addChoice(std::move(files));

    if (positions.contains(UTI::source))
        addChoice({offered(UTI::source, UTI::source, TargetDecoding::verbatim)});

    auto firstOffered = [](const ReadChoice& choice) {
        qsizetype first = std::numeric_limits<qsizetype>::max();
        for (const TargetRead& candidate : choice.candidates)
            first = std::min(first, candidate.position);
        return first;
    };
    std::stable_sort(plan.choices.begin(), plan.choices.end(), [&](const ReadChoice& a, const ReadChoice& b) {
        return firstOffered(a) < firstOffered(b);
    });
    return plan;
}

QStringList targetsKnownInAdvance()
{
    using namespace mime_table_detail;
    QStringList names{utf8PlainTextMime,
                      utf8String,
                      plainTextMime,
                      latin1String,
                      compatibilityText,
                      htmlMime,
                      uriListMime,
                      gnomeCopiedFiles,
                      passwordManagerHint,
                      QStringLiteral("TARGETS"),
                      QStringLiteral("TIMESTAMP"),
                      QStringLiteral("MULTIPLE"),
                      QStringLiteral("SAVE_TARGETS")};
    names << rtfMimes;
    for (const ImageMime& entry : imageMimes())
        names << entry.mime;
    for (const QString& marker : UTI::doNotRecordMarkers())
        names << marker;
    for (const QString& marker : UTI::metadataMarkers())
        names << marker;
    return names;
}

bool hintConceals(const QByteArray& hintData)
{
    // Owners in C end the value with its NUL byte; white space and NULs around it do not count.
    const auto isPadding = [](char c) { return c == '\0' || QChar::isSpace(uchar(c)); };
    qsizetype begin = 0;
    qsizetype end = hintData.size();
    while (begin < end && isPadding(hintData.at(begin)))
        ++begin;
    while (end > begin && isPadding(hintData.at(end - 1)))
        --end;
    return QByteArrayView(hintData).sliced(begin, end - begin) == "secret";
}

std::vector<GeneralPasteboard::Item> assembleItems(const std::vector<FetchedTarget>& fetched)
{
    using namespace mime_table_detail;

    std::vector<const FetchedTarget*> ordered;
    for (const FetchedTarget& target : fetched)
        ordered.push_back(&target);
    std::stable_sort(ordered.begin(), ordered.end(), [](const FetchedTarget* a, const FetchedTarget* b) {
        return a->read.position < b->read.position;
    });

    GeneralPasteboard::Item first;
    std::vector<GeneralPasteboard::Item> more;
    auto addURIs = [&](const QList<QByteArray>& uris) {
        bool placedFirst = false;
        for (const QByteArray& uri : uris) {
            const auto representation = uriRepresentation(uri);
            if (!representation) continue;
            if (!placedFirst) {
                first.push_back(*representation);
                placedFirst = true;
            } else {
                more.push_back({*representation});
            }
        }
    };

    for (const FetchedTarget* target : ordered) {
        const QString& uti = target->read.uti;
        switch (target->read.decoding) {
        case TargetDecoding::verbatim: first.push_back({uti, target->data}); break;
        case TargetDecoding::latin1Text:
            first.push_back({uti, QString::fromLatin1(target->data).toUtf8()});
            break;
        case TargetDecoding::html: first.push_back({uti, htmlAsUTF8(target->data)}); break;
        case TargetDecoding::uriList: addURIs(uriLines(target->data)); break;
        case TargetDecoding::gnomeCopiedFiles: {
            QList<QByteArray> lines = uriLines(target->data);
            if (!lines.isEmpty() && (lines.front() == "copy" || lines.front() == "cut")) lines.pop_front();
            addURIs(lines);
            break;
        }
        }
    }

    std::vector<GeneralPasteboard::Item> items;
    if (first.empty()) return items;
    items.push_back(std::move(first));
    for (auto& item : more)
        items.push_back(std::move(item));
    return items;
}

std::vector<TargetData> targetsForWrite(const std::vector<GeneralPasteboard::Item>& items)
{
    using namespace mime_table_detail;

    std::vector<TargetData> targets;
    QSet<QString> offered;
    auto offer = [&](const QString& target, const QString& type, const QByteArray& data) {
        if (offered.contains(target)) return;
        offered.insert(target);
        targets.push_back({target, type, data});
    };
    auto offerText = [&](const QByteArray& data) {
        offer(utf8PlainTextMime, utf8PlainTextMime, data);
        offer(utf8String, utf8String, data);
        offer(plainTextMime, plainTextMime, data);
        // Best effort for old clients: characters outside Latin-1 become '?'.
        offer(latin1String, latin1String, QString::fromUtf8(data).toLatin1());
        offer(compatibilityText, utf8String, data);
    };

    // Every URL of every item goes into one list; file managers only take file URLs.
    QList<QByteArray> allURIs;
    QList<QByteArray> fileURIs;
    for (const auto& item : items) {
        for (const Representation& representation : item) {
            if (representation.uti == UTI::fileURL) fileURIs.push_back(representation.data);
            if (representation.uti == UTI::fileURL || representation.uti == UTI::url)
                allURIs.push_back(representation.data);
        }
    }

    for (const auto& item : items) {
        for (const Representation& representation : item) {
            const QString& uti = representation.uti;
            const QByteArray& data = representation.data;
            if (uti == UTI::plainText) {
                offerText(data);
            } else if (uti == UTI::html) {
                offer(htmlMime, htmlMime, data);
            } else if (uti == UTI::rtf) {
                offer(rtfMimes.front(), rtfMimes.front(), data);
            } else if (uti == UTI::fileURL || uti == UTI::url) {
                QByteArray list;
                for (const QByteArray& uri : allURIs)
                    list += uri + "\r\n";
                offer(uriListMime, uriListMime, list);
                if (!fileURIs.isEmpty())
                    offer(gnomeCopiedFiles, gnomeCopiedFiles, "copy\n" + fileURIs.join('\n'));
            } else if (uti == UTI::concealed) {
                offer(uti, uti, data);
                offer(passwordManagerHint, passwordManagerHint, "secret");
            } else if (UTI::doNotRecordMarkers().contains(uti) || uti == UTI::source) {
                offer(uti, uti, data);
            } else {
                for (const ImageMime& entry : imageMimes()) {
                    if (entry.uti == uti) offer(entry.mime, entry.mime, data);
                }
            }
        }
    }
    // Text fields take only text: a copy of files or links without text of its own also offers
    // them as text, after the list, so file managers still read the files.
    if (!allURIs.isEmpty() && !offered.contains(utf8PlainTextMime)) offerText(uriListText(allURIs));
    return targets;
}

} // namespace tulvo::MimeTypeTable
