#include "media/ImagePreviewDerivativeCache.h"

#include "core/FileWriting.h"
#include "core/RegularFile.h"
#include "media/BoundedImageDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <utility>

namespace tulvo {

namespace {

constexpr qint64 maxSizeFileBytes = 64;
// Sizes beyond this are not sizes of an image anyone can show.
constexpr qint64 maxDimension = 1'000'000'000;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The entry's own modification time (a link's, not its target's), in seconds since 1970.
std::optional<double> ownModificationTime(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

// The folder exists (made now when missing), is a real folder owned by this user, and is private.
// Derivatives are private like the history the pictures come from.
constexpr unsigned kPrivateFileMode = 0600;

bool prepareDirectory(const QString& directory)
{
    if (!QDir().mkpath(directory)) return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(directory).constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & 0777) != 0700) ::chmod(QFile::encodeName(directory).constData(), 0700);
    return true;
}

} // namespace

ImagePreviewDerivativeCache::ImagePreviewDerivativeCache(QString directory)
    : m_directory(std::move(directory))
{
}

QString ImagePreviewDerivativeCache::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir(base).filePath(QString::fromLatin1(folderName));
}

std::optional<QString> ImagePreviewDerivativeCache::fileStem(const QString& contentHash)
{
    if (contentHash.isEmpty() || contentHash.size() > maxHashLength) return std::nullopt;
    for (const QChar c : contentHash)
        if (!isHexDigit(c)) return std::nullopt;
    return contentHash;
}

std::optional<QString> ImagePreviewDerivativeCache::imagePath(const QString& contentHash) const
{
    const auto stem = fileStem(contentHash);
    if (!stem) return std::nullopt;
    return m_directory + u'/' + *stem + QStringLiteral(".img");
}

std::optional<QString> ImagePreviewDerivativeCache::sizePath(const QString& contentHash) const
{
    const auto stem = fileStem(contentHash);
    if (!stem) return std::nullopt;
    return m_directory + u'/' + *stem + QStringLiteral(".size");
}

bool ImagePreviewDerivativeCache::contains(const QString& contentHash) const
{
    const auto path = imagePath(contentHash);
    return path && QFile::exists(*path);
}

QString ImagePreviewDerivativeCache::sizeText(QSizeF naturalSize)
{
    return QString::number(std::llround(naturalSize.width())) + u'x' +
           QString::number(std::llround(naturalSize.height()));
}

std::optional<QSizeF> ImagePreviewDerivativeCache::parseSizeText(const QString& text)
{
    const QStringList pieces = text.split(u'x', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    qint64 values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = pieces[i].toLongLong(&ok, 10);
        if (!ok || values[i] < 1 || values[i] > maxDimension) return std::nullopt;
    }
    return QSizeF(double(values[0]), double(values[1]));
}

void ImagePreviewDerivativeCache::store(const QImage& image, QSizeF naturalPixelSize,
                                        const QString& contentHash) const
{
    const auto img = imagePath(contentHash);
    const auto size = sizePath(contentHash);
    if (!img || !size || image.isNull()) return;
    if (!prepareDirectory(m_directory)) return;

    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        const bool alpha = image.hasAlphaChannel();
        QImageWriter writer(&buffer, alpha ? "png" : "jpeg");
        if (!alpha) writer.setQuality(jpegQuality);
        if (!writer.write(image)) return;
    }
    if (encoded.isEmpty()) return;
    // The picture first: a reader that comes between the two writes still gets a usable image.
    // A write that fails leaves no file: the derivative is made again next time.
    (void)FileWriting::replace(*img, encoded, kPrivateFileMode);
    (void)FileWriting::replace(*size, sizeText(naturalPixelSize).toUtf8(), kPrivateFileMode);
}

std::optional<QSizeF> ImagePreviewDerivativeCache::naturalPixelSize(const QString& contentHash) const
{
    const auto path = sizePath(contentHash);
    if (!path) return std::nullopt;
    const auto bytes = RegularFile::read(*path, maxSizeFileBytes);
    if (!bytes) return std::nullopt;
    return parseSizeText(QString::fromUtf8(*bytes));
}

std::optional<PreviewDerivative> ImagePreviewDerivativeCache::load(const QString& contentHash) const
{
    const auto path = imagePath(contentHash);
    if (!path) return std::nullopt;
    auto bytes = RegularFile::read(*path, maxImageFileBytes);
    if (!bytes) return std::nullopt;
    // Written by this cache at most maxPixel large; anything larger in its place is scaled down.
    ImageDecodeLimits limits;
    limits.maxPixel = maxPixel;
    limits.autoTransform = false;
    std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(*bytes, limits);
    if (!decoded) return std::nullopt;
    QImage image = std::move(decoded->image);
    const QSizeF natural = naturalPixelSize(contentHash).value_or(QSizeF(image.size()));
    return PreviewDerivative{std::move(image), natural};
}

void ImagePreviewDerivativeCache::pruneStale(double maxAge, TimePoint now) const
{
    QDir dir(m_directory);
    if (!dir.exists()) return;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : entries) {
        const QString path = dir.filePath(name);
        const auto modified = ownModificationTime(path);
        if (!modified || !(now - *modified > maxAge)) continue;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace tulvo
