#include "PlainText.h"

#include "TextRules.h"
#include "UTI.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace tulvo {

namespace {

// Well-formed UTF-8 only: no overlong forms, no encoded surrogates, nothing above U+10FFFF and no
// character cut at the end.
bool isValidUTF8(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int continuation = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (size - i - 1 < continuation) return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (int k = 2; k <= continuation; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
        }
        i += continuation + 1;
    }
    return true;
}

std::optional<QString> decodeUTF8(const QByteArray& data)
{
    if (!isValidUTF8(data)) return std::nullopt;
    // A leading byte-order mark is kept as U+FEFF, so the decoded text accounts for every byte
    // (chunk offsets are derived from it).
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(data);
}

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // any other unit, a lone surrogate included (written as U+FFFD)
        }
    }
    return bytes;
}

// The prefix decoder gives up after dropping this many bytes: the longest UTF-8 character has four.
constexpr int kMaxDroppedPrefixBytes = 3;

} // namespace

namespace PlainTextDecoding {

const QStringList& preferredUTIs()
{
    static const QStringList utis{UTI::plainText, UTI::text, UTI::utf16PlainText};
    return utis;
}

std::optional<QString> decode(const QByteArray& data, QStringView uti)
{
    if (uti == UTI::utf16PlainText) return decodeUTF16(data);
    return decodeUTF8(data);
}

std::optional<QString> decodeUTF16(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    qsizetype begin = 0;
    bool bigEndian = false;
    if (data.size() >= 2) {
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
            begin = 2;
            bigEndian = true;
        } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
            begin = 2;
        }
    }
    const qsizetype unitCount = (data.size() - begin) / 2;
    QString result(unitCount, Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype n = 0; n < unitCount; ++n) {
        const unsigned char first = bytes[begin + 2 * n];
        const unsigned char second = bytes[begin + 2 * n + 1];
        out[n] = QChar(bigEndian ? char16_t((first << 8) | second) : char16_t((second << 8) | first));
    }
    // Every surrogate must be part of a pair.
    for (qsizetype n = 0; n < unitCount; ++n) {
        if (out[n].isHighSurrogate()) {
            if (n + 1 >= unitCount || !out[n + 1].isLowSurrogate()) return std::nullopt;
            ++n;
        } else if (out[n].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return result;
}

std::optional<QString> decodePrefix(const QByteArray& data, QStringView uti)
{
    if (uti == UTI::utf16PlainText) return decodeUTF16(data);
    if (auto decoded = decodeUTF8(data)) return decoded;
    QByteArray prefix = data;
    for (int dropped = 1; dropped <= kMaxDroppedPrefixBytes; ++dropped) {
        prefix.chop(1);
        if (prefix.isEmpty()) return std::nullopt;
        if (auto decoded = decodeUTF8(prefix)) return decoded;
    }
    return std::nullopt;
}

namespace {

const Representation* firstOfType(const std::vector<Representation>& representations, const QString& uti)
{
    const auto it = std::ranges::find(representations, uti, &Representation::uti);
    return it == representations.end() ? nullptr : &*it;
}

} // namespace

std::optional<QString> text(const std::vector<Representation>& representations)
{
    for (const QString& uti : preferredUTIs()) {
        const Representation* rep = firstOfType(representations, uti);
        if (rep == nullptr) continue;
        std::optional<QString> decoded = decode(rep->data, uti);
        if (decoded && !decoded->isEmpty()) return decoded;
    }
    return std::nullopt;
}

std::optional<QByteArray> utf8Data(const std::vector<Representation>& representations)
{
    for (const QString& uti : preferredUTIs()) {
        const Representation* rep = firstOfType(representations, uti);
        if (rep == nullptr) continue;
        if (uti != UTI::utf16PlainText) return rep->data;
        if (std::optional<QString> decoded = decodeUTF16(rep->data)) return decoded->toUtf8();
    }
    return std::nullopt;
}

} // namespace PlainTextDecoding

namespace StoragePolicy {

QString truncateToByteLimit(const QString& text, std::int64_t maxBytes)
{
    if (utf8Size(text) <= maxBytes) return text;
    if (maxBytes <= 0 || text.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), text.size());
    qsizetype kept = 0;
    std::int64_t bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next <= kept) continue;
        const qsizetype characterBytes = utf8Size(QStringView(text).sliced(kept, next - kept));
        if (bytes + characterBytes > maxBytes) break;
        bytes += characterBytes;
        kept = next;
    }
    return text.first(kept);
}

} // namespace StoragePolicy

PlainTextPreview PlainTextPreview::make(const QString& text, std::int64_t totalByteSize,
                                        std::int64_t displayLimit)
{
    const std::int64_t size = utf8Size(text);
    PlainTextPreview preview;
    if (displayLimit < size) {
        preview.text = StoragePolicy::truncateToByteLimit(text, displayLimit);
        preview.isTruncated = true;
    } else {
        preview.text = text;
        preview.isTruncated = size < totalByteSize;
    }
    preview.totalCharacterCount = std::max<std::int64_t>(totalByteSize, text::graphemeCount(text));
    return preview;
}

} // namespace tulvo
