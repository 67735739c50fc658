#include "WrittenSettingsFile.h"

#include <QFile>

namespace tulvo::testing {

namespace {

QString copied(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    QFile::copy(WrittenSettingsFile::originalPath(), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

WrittenSettingsFile::WrittenSettingsFile() : defaults(copied(folder)) {}

QString WrittenSettingsFile::originalPath()
{
    return QStringLiteral(TULVO_WRITTEN_SETTINGS_FILE);
}

} // namespace tulvo::testing
