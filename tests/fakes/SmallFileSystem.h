#pragma once

// A file system of its own for a test: a tmpfs of a few kilobytes mounted on a fresh temporary
// folder, to fill up or to turn read-only, so that a full or read-only disk is the real thing and
// not a guess of what the system answers. Mounting needs the right to mount (root in the test
// containers); without it `mounted()` is false and the test skips. Unmounted when it goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace tulvo::testing {

class SmallFileSystem {
public:
    explicit SmallFileSystem(int kilobytes)
    {
        if (!m_mountPoint.isValid()) return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString& name) const { return QDir(m_mountPoint.path()).filePath(name); }

    // Nothing more can be written from now on.
    bool makeReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Fills what is left with one file, so that the next write finds the disk full.
    void fill() const
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly)) return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // Whatever a partial block left over.
        while (filler.write(block.constData(), 1) == 1) {
        }
    }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

} // namespace tulvo::testing
