#pragma once

// Decoding pieces of a stored text that is read a chunk at a time.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tulvo::RepresentationIO {

struct DecodedChunk {
    QString text;
    std::int64_t consumedBytes = 0;

    bool operator==(const DecodedChunk&) const = default;
};

// The number of leading bytes that form complete, valid UTF-8 sequences.
std::int64_t validUTF8PrefixLength(const QByteArray& bytes);

// Decodes a chunk, each broken sequence as one or more replacement characters (U+FFFD), and
// consumes it whole, except in a chunk that is not final: a character its end cuts short starts the
// next chunk. A chunk holding nothing but such a cut character gives the empty text and 0.
DecodedChunk decodeUTF8Chunk(const QByteArray& bytes, bool isFinal);

} // namespace tulvo::RepresentationIO
