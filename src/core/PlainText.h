#pragma once

#include "ClipItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// Picking and decoding the text representation of a clip.
namespace PlainTextDecoding {

// The text types in order of preference. Every type but the UTF-16 one holds UTF-8.
const QStringList& preferredUTIs();

// UTF-16 for "public.utf16-plain-text", strict UTF-8 for any other type. None when invalid.
std::optional<QString> decode(const QByteArray& data, QStringView uti);

// Little-endian unless a byte-order mark says otherwise; an odd last byte is ignored. None when
// the units are not valid UTF-16 (an unpaired surrogate).
std::optional<QString> decodeUTF16(const QByteArray& data);

// Decodes a prefix that may have been cut inside a character; the partial character is dropped.
std::optional<QString> decodePrefix(const QByteArray& data, QStringView uti);

// The clip's text: the first non-empty decoding among the preferred types.
std::optional<QString> text(const std::vector<Representation>& representations);

// The clip's text as UTF-8 bytes; a UTF-8 representation is returned as is, even when empty.
std::optional<QByteArray> utf8Data(const std::vector<Representation>& representations);

} // namespace PlainTextDecoding

// Byte limits of stored and shown text.
namespace StoragePolicy {

inline constexpr std::int64_t inlineBlobThreshold = 32768;
inline constexpr std::int64_t plainTextIndexLimit = 8192;
inline constexpr std::int64_t ocrTextIndexLimit = 16384;
inline constexpr std::int64_t previewInitialLimit = 8192;
inline constexpr std::int64_t previewChunkSize = 65536;

// The longest prefix of whole characters whose UTF-8 size is at most `maxBytes` (possibly empty).
QString truncateToByteLimit(const QString& text, std::int64_t maxBytes);

} // namespace StoragePolicy

// The bounded text shown for a clip.
struct PlainTextPreview {
    QString text;
    bool isTruncated = false;
    // The larger of the whole text's byte size and the shown text's character count.
    std::int64_t totalCharacterCount = 0;

    bool operator==(const PlainTextPreview&) const = default;

    static PlainTextPreview make(const QString& text, std::int64_t totalByteSize, std::int64_t displayLimit);
};

// One byte range of a long text, handed out piece by piece.
struct PlainTextChunk {
    QString text;
    std::int64_t byteOffset = 0;
    std::int64_t nextByteOffset = 0;
    std::int64_t totalByteSize = 0;
    bool isFinal = false;

    bool operator==(const PlainTextChunk&) const = default;
};

} // namespace tulvo
