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

namespace {

// The bytes at the end that begin a well-formed sequence the end cuts short: the start of a
// character that the next chunk completes. Zero when the bytes end on a sequence boundary or in
// bytes that no continuation can make valid.
qsizetype cutSequenceLength(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    // A sequence is at most four bytes long: its lead is among the last three.
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char lead = data[size - back];
        if (lead >= 0x80 && lead <= 0xBF) continue; // a continuation byte: the lead is further back
        qsizetype length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return 0;
        }
        if (back >= length) return 0; // complete, or too many continuation bytes
        if (back >= 2 && (data[size - back + 1] < low || data[size - back + 1] > high)) return 0;
        return back;
    }
    return 0;
}

} // namespace

DecodedChunk decodeUTF8Chunk(const QByteArray& bytes, bool isFinal)
{
    if (bytes.isEmpty()) return {};
    // Broken sequences show as replacement characters and the reading goes on past them; only a
    // character cut by the end of a chunk that goes on is left to the next chunk.
    const qsizetype length = isFinal ? bytes.size() : bytes.size() - cutSequenceLength(bytes);
    if (length == 0) return {};
    return {QString::fromUtf8(bytes.constData(), length), length};
}

} // namespace tulvo::RepresentationIO
