#include "storage/RepresentationIO.h"

namespace tulvo::RepresentationIO {

std::int64_t validUTF8PrefixLength(const QByteArray& bytes)
{
    // A forward scan: the first broken or incomplete sequence ends the longest valid prefix, since
    // every longer prefix contains it.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        const unsigned char lead = data[at];
        qsizetype length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;  // no overlong forms
            if (lead == 0xED) high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
        } else {
            return at;
        }
        if (at + length > size) return at;
        if (data[at + 1] < low || data[at + 1] > high) return at;
        for (qsizetype i = 2; i < length; ++i) {
            if (data[at + i] < 0x80 || data[at + i] > 0xBF) return at;
        }
        at += length;
    }
    return size;
}

DecodedChunk decodeUTF8Chunk(const QByteArray& bytes, bool isFinal)
{
    if (bytes.isEmpty()) return {};
    const std::int64_t valid = validUTF8PrefixLength(bytes);
    if (isFinal) {
        if (valid != bytes.size()) return {QString(), bytes.size()};
        return {QString::fromUtf8(bytes), bytes.size()};
    }
    if (valid == 0) return {};
    return {QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(valid)), valid};
}

} // namespace tulvo::RepresentationIO
