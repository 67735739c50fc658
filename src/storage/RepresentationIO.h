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

// A final chunk is decoded whole (empty text when it is not valid UTF-8) and consumes every byte.
// Otherwise the longest valid UTF-8 prefix is decoded and consumed, so a character cut by the chunk
// boundary starts the next chunk; no valid prefix gives the empty text and 0.
DecodedChunk decodeUTF8Chunk(const QByteArray& bytes, bool isFinal);

} // namespace tulvo::RepresentationIO
