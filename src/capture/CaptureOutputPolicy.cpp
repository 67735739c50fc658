#include "capture/CaptureOutputPolicy.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace tulvo::CaptureOutputPolicy {

QString screenshotFilename(const QDateTime& date, const BuildTarget& target, const QString& ext)
{
    // A fixed locale keeps the digits and the literal word the same for every user.
    const QString stamp = QLocale::c().toString(date.toLocalTime(), u"yyyy-MM-dd 'at' HH.mm.ss");
    return target.displayName() + QStringLiteral(" Screenshot ") + stamp + u'.' + ext;
}

QString captureFolder()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return QDir(pictures).filePath(BuildTarget::current().captureFolderName());
}

std::optional<QUrl> writePNGToDisk(const QByteArray& png, const QDateTime& date, const BuildTarget& target,
                                   const FileWrite& write)
{
    const QString folder = captureFolder();
    // An ordinary user folder: the user browses and shares these files.
    if (!QDir().mkpath(folder)) return std::nullopt;

    const QString path = QDir(folder).filePath(screenshotFilename(date, target, QStringLiteral("png")));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    const qint64 written = write ? write(file, png) : file.write(png);
    if (written != png.size()) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit()) return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace tulvo::CaptureOutputPolicy
