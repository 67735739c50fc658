#pragma once

// Files a test lays out on disk before the code under test reads them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace tulvo {

// Writes `bytes` to `path`, making its folder first and replacing a file already there; whether all
// of it was written. A failure also fails the running test, so a caller that goes on regardless
// still sees it reported.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        ADD_FAILURE() << "cannot make the folder of " << path.toStdString();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return false;
    }
    return true;
}

} // namespace tulvo
