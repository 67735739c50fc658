#include "FileURLPathDecoder.h"

#include "PlainText.h"
#include "PropertyList.h"
#include "TextRules.h"
#include "UTI.h"

#include <QSet>
#include <QUrl>

#include <algorithm>

namespace tulvo::file_url_path_detail {

constexpr QStringView kFileScheme = u"file://";
constexpr QStringView kSlashedFileScheme = u"/file://";
constexpr QStringView kDynamicTypePrefix = u"dyn.ah62";
constexpr QByteArrayView kEmbeddedURLStart = "file://";

// Strict UTF-8: nothing for bytes that are not.
std::optional<QString> utf8Text(const QByteArray& bytes)
{
    return PlainTextDecoding::decode(bytes, UTI::plainText);
}

QString trimmedNULs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QChar(u'\0'))
        ++begin;
    while (end > begin && text[end - 1] == QChar(u'\0'))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// White space and line breaks first, then NUL characters: a line break in front of a trailing NUL
// stays.
QString trimmedText(QStringView text)
{
    return trimmedNULs(text::trimmedWhitespaceAndNewlines(text));
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Every "%XX" replaced by its byte; nothing when an escape is malformed or the bytes are not UTF-8.
std::optional<QString> removingPercentEncoding(QStringView text)
{
    if (!text.contains(u'%')) return text.toString();
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size()) return std::nullopt;
        const int high = hexValue(static_cast<unsigned char>(utf8[i + 1]));
        const int low = hexValue(static_cast<unsigned char>(utf8[i + 2]));
        if (high < 0 || low < 0) return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return utf8Text(bytes);
}

// The path of a file URL, percent escapes removed once (a name that holds "%20" itself arrives as
// "%2520" and must keep it). Escapes that do not decode to UTF-8 stay as they are. A reference
// URL of the form file:///.file/id=... has no counterpart on this system: it comes back as its
// path. Only absolute paths count; a folder's trailing slash is dropped, as a URL's path has none.
QString concretePath(const QUrl& url)
{
    const QString encoded = url.path(QUrl::FullyEncoded);
    QString path = removingPercentEncoding(encoded).value_or(encoded);
    // No file name holds a NUL: "%00" would make the system see a shorter, other path.
    if (!path.startsWith(u'/') || path.contains(QChar(u'\0'))) return {};
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

std::vector<QString> dedupe(const std::vector<QString>& paths)
{
    std::vector<QString> result;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (seen.contains(path)) continue;
        seen.insert(path);
        result.push_back(path);
    }
    return result;
}

// Every "file://" run up to the next NUL character (or the end) that reads as a path.
std::vector<QString> extractEmbeddedFileURLs(const QByteArray& data)
{
    std::vector<QString> paths;
    const auto text = utf8Text(data);
    if (!text || text->isEmpty()) return paths;
    // Valid UTF-8: "file://" and NUL are single bytes and mark character boundaries.
    const QByteArray& bytes = data;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype start = bytes.indexOf(kEmbeddedURLStart, from);
        if (start < 0) break;
        const qsizetype nul = bytes.indexOf('\0', start);
        const qsizetype end = nul < 0 ? bytes.size() : nul;
        if (auto path =
                FileURLPathDecoder::filesystemPath(QString::fromUtf8(bytes.sliced(start, end - start))))
            paths.push_back(std::move(*path));
        if (nul < 0) break;
        from = nul + 1;
    }
    return paths;
}

std::vector<QString> decodeFileURLData(const QByteArray& data)
{
    std::vector<QString> paths;
    // Bytes that are no UTF-8 are neither a URL nor a path.
    const auto text = utf8Text(data);
    if (!text) return paths;
    const QUrl url = QUrl::fromEncoded(data, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile()) {
        if (QString path = concretePath(url); !path.isEmpty()) paths.push_back(std::move(path));
    }
    const QString trimmed = trimmedText(*text);
    // A property list is no path, even when one of its strings is a URL.
    if (!trimmed.startsWith(u"<?xml") && !trimmed.contains(u"<plist")) {
        if (auto path = FileURLPathDecoder::filesystemPath(trimmed)) paths.push_back(std::move(*path));
    }
    for (QString& path : extractEmbeddedFileURLs(data))
        paths.push_back(std::move(path));
    return dedupe(paths);
}

std::vector<QString> decodeFilenamesPlist(const QByteArray& data)
{
    std::vector<QString> paths;
    const auto strings = PropertyList::stringArray(data);
    if (!strings) return paths;
    for (const QString& element : *strings) {
        if (auto path = FileURLPathDecoder::filesystemPath(element)) paths.push_back(std::move(*path));
    }
    return paths;
}

// The result of paths(): each path once, in the order first taken.
class PathCollector {
public:
    void take(const std::vector<QString>& paths)
    {
        for (const QString& path : paths) {
            if (path.isEmpty() || m_seen.contains(path)) continue;
            m_seen.insert(path);
            m_result.push_back(path);
        }
    }
    bool isEmpty() const { return m_result.empty(); }
    std::vector<QString> result() && { return std::move(m_result); }

private:
    QSet<QString> m_seen;
    std::vector<QString> m_result;
};

} // namespace tulvo::file_url_path_detail

namespace tulvo::FileURLPathDecoder {

std::vector<QString> paths(const std::vector<Representation>& representations)
{
    using namespace file_url_path_detail;
    PathCollector collected;
    const auto ofType = [&](const QString& uti, auto&& decode) {
        for (const Representation& rep : representations) {
            if (rep.uti == uti) collected.take(decode(rep.data));
        }
    };

    // A modern file URL type wins outright, even when none of its data decodes.
    const bool hasFileURL = std::ranges::any_of(
        representations, [](const Representation& rep) { return rep.uti == UTI::fileURL; });
    if (hasFileURL) {
        ofType(UTI::fileURL, decodeFileURLData);
        return std::move(collected).result();
    }

    ofType(UTI::filenamesPboardType, decodeFilenamesPlist);
    if (collected.isEmpty()) ofType(UTI::appleURLPboardType, decodeFilenamesPlist);
    if (collected.isEmpty()) ofType(UTI::furlPboardType, decodeFileURLData);
    if (collected.isEmpty()) {
        for (const Representation& rep : representations) {
            if (!rep.uti.startsWith(kDynamicTypePrefix)) continue;
            collected.take(decodeFilenamesPlist(rep.data));
            collected.take(extractEmbeddedFileURLs(rep.data));
        }
    }
    return std::move(collected).result();
}

std::optional<QString> filesystemPath(const QString& text)
{
    using namespace file_url_path_detail;
    QString trimmed = trimmedText(text);
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(kSlashedFileScheme)) trimmed.remove(0, 1);

    if (trimmed.startsWith(kFileScheme)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
        QString path = concretePath(url);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    // A plain path is taken as written: "%20" in it is part of the name, not an escape.
    if (trimmed.startsWith(u'/') && !trimmed.contains(QChar(u'\0'))) return trimmed;
    return std::nullopt;
}

} // namespace tulvo::FileURLPathDecoder
