#pragma once

// Names of the entries that hold payloads and thumbnails inside a history archive. A name is made
// from the SHA-256 digest of the entry's bytes, so each distinct payload is stored once. Names read
// from an archive are only ever looked up inside it, and only when they have exactly this form.

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace tulvo::ArchiveEntryNames {

inline constexpr QLatin1StringView manifest{"manifest.json"};
inline constexpr QLatin1StringView payloadPrefix{"attachments/"};
inline constexpr QLatin1StringView payloadSuffix{".bin"};
inline constexpr QLatin1StringView thumbnailPrefix{"attachments/thumbs/"};
inline constexpr QLatin1StringView thumbnailSuffix{".png"};

// The digest in 64 lowercase hexadecimal digits.
QString sha256Hex(QByteArrayView bytes);

// "attachments/<digest>.bin" for a payload kept outside the manifest.
QString payload(QByteArrayView bytes);
// "attachments/thumbs/<digest>.png" for a thumbnail, whatever its image format.
QString thumbnail(QByteArrayView bytes);

// Whether `name` is exactly a payload (thumbnail) entry name: the prefix, 64 lowercase hexadecimal
// digits, the suffix, nothing else.
bool isPayload(QStringView name);
bool isThumbnail(QStringView name);

} // namespace tulvo::ArchiveEntryNames
