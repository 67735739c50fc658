#pragma once

// Reduced copies (derivatives) of image clips' pictures, kept on disk so that showing a large image
// clip decodes a picture of at most 2560 pixels instead of the whole image. Each derivative is named
// by the clip's content hash and stored as two files directly inside the cache folder:
//   <hash>.img   the encoded picture: JPEG (quality 82) when it has no alpha channel, else PNG;
//   <hash>.size  the full image's natural pixel size as "<width>x<height>" (UTF-8, no line end).
// The preview lays out and zooms against the natural size; the bitmap keeps its own resolution.
//
// Only names made of a content hash's hexadecimal digits are used; any other hash is refused (no
// file is read or written), so nothing from outside decides where a file goes. The folder is made
// on the first store, private to the user; an existing folder owned by someone else is not written.
//
// No state is held in memory: every operation works on the files, and a missing or damaged file is
// a cache miss. Failures are silent (an absent result). All operations may run on any thread at the
// same time: files are written aside and moved into place, so the last writer wins and a reader
// never sees a partial file. The application makes one cache and hands it to the panel's loaders.

#include "core/ClipItem.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tulvo {

// A derivative and the size of the full image it stands for.
struct PreviewDerivative {
    QImage image;
    QSizeF naturalSize;
};

class ImagePreviewDerivativeCache {
public:
    // The folder below the user's caches folder (or the temporary folder when there is none).
    static constexpr const char* folderName = "app.tulvo/preview-derivatives";
    // Derivatives are made at most this large on their longer side.
    static constexpr int maxPixel = 2560;
    // Pruning removes entries last written longer ago than this (30 days).
    static constexpr double maxAgeSeconds = 2'592'000;
    // Quality of the JPEG encoding, 0 to 100.
    static constexpr int jpegQuality = 82;
    // Longest hash accepted as a name.
    static constexpr int maxHashLength = 128;
    // Larger files are not read.
    static constexpr qint64 maxImageFileBytes = 64 * 1024 * 1024;

    explicit ImagePreviewDerivativeCache(QString directory = defaultDirectory());

    // The user's caches folder (XDG) joined with folderName; the temporary folder's when the system
    // reports no caches folder.
    static QString defaultDirectory();

    const QString& directory() const { return m_directory; }

    // The file name stem for a content hash: the hash itself when it is 1 to 128 hexadecimal digits,
    // else none.
    static std::optional<QString> fileStem(const QString& contentHash);
    // The paths of the two files, or none for a refused hash.
    std::optional<QString> imagePath(const QString& contentHash) const;
    std::optional<QString> sizePath(const QString& contentHash) const;
    // Whether the image file exists (no decoding).
    bool contains(const QString& contentHash) const;

    // "<width>x<height>", each rounded to the nearest integer, halves away from zero.
    static QString sizeText(QSizeF naturalSize);
    // The size in a size text: the pieces between "x" (empty ones dropped), exactly two, each a
    // base-10 integer of at least 1; else none.
    static std::optional<QSizeF> parseSizeText(const QString& text);

    // Writes the derivative (image first, then its size). An empty image or a refused hash writes
    // nothing.
    void store(const QImage& image, QSizeF naturalPixelSize, const QString& contentHash) const;
    // The decoded derivative with the natural size (its own pixel size when the size file is
    // missing or unusable), or none. Changes no file date.
    std::optional<PreviewDerivative> load(const QString& contentHash) const;
    std::optional<QSizeF> naturalPixelSize(const QString& contentHash) const;
    // Removes every entry of the folder (any name, folders with their contents, links themselves)
    // whose last modification lies strictly more than maxAge seconds before now. Nothing happens
    // when the folder does not exist.
    void pruneStale(double maxAge, TimePoint now) const;

private:
    QString m_directory;
};

} // namespace tulvo
