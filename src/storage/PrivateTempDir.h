#pragma once

// A private temporary folder (mode 0700, made by mkdtemp, so its name is unpredictable and it is
// ours alone) under $XDG_RUNTIME_DIR, or under "<user cache folder>/Tulvo" when there is no usable
// runtime folder. Never in the shared /tmp, where other users could watch or race our files.
//
// The object owns the folder and removes it with everything inside when it goes away, unless
// release() handed it over to someone else who then removes it.

#include <QString>
#include <QStringView>

#include <expected>

namespace tulvo {

class PrivateTempDir {
public:
    // Makes "<base>/<prefix>XXXXXX" (the X's replaced by mkdtemp). Fails with the errno of the step
    // that failed.
    static std::expected<PrivateTempDir, int> create(QStringView prefix);

    // The folder new temporary folders go into: $XDG_RUNTIME_DIR when it is an absolute path to a
    // folder of ours that nobody else may enter, otherwise "<user cache folder>/Tulvo" (made 0700
    // when missing).
    static std::expected<QString, int> baseDirectory();

    PrivateTempDir(PrivateTempDir&& other) noexcept;
    PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    ~PrivateTempDir();

    // Absolute path of the folder; empty after release() or remove().
    const QString& path() const { return m_path; }

    // Gives up ownership: the folder stays and the caller removes it. Returns its path.
    QString release();

    // Removes the folder and everything in it now (symbolic links inside are removed, not
    // followed). Failures are ignored: nothing else can be done about them.
    void remove();

private:
    explicit PrivateTempDir(QString path);

    QString m_path;
};

} // namespace tulvo
