#pragma once

// Saving a finished screenshot as a PNG file the user picks: a save dialog limited to PNG, offering
// "<product>_yyyyMMdd_HHmmss.png" (local time) in the Desktop folder (Pictures, else home, when
// there is no Desktop folder), then an atomic write of the bytes on the background executor. The
// outcome comes back on the main thread, so a failed write can be told to the user.
//
// The dialog is a seam: the application shows a real one, tests answer with a preset path.
// Main thread only.

#include "core/Lifetime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class MainQueue;

class AnnotationSaveDialog {
public:
    virtual ~AnnotationSaveDialog() = default;

    // Asks where to save a PNG image, starting in `folder` with `suggestedName`; `done` gets the
    // chosen path, or none when the user cancelled, later, on the main thread.
    virtual void askForPNGPath(const QString& folder, const QString& suggestedName,
                               std::function<void(std::optional<QString>)> done) = 0;

protected:
    AnnotationSaveDialog() = default;
    AnnotationSaveDialog(const AnnotationSaveDialog&) = default;
    AnnotationSaveDialog& operator=(const AnnotationSaveDialog&) = default;
};

class AnnotationFileSaver {
public:
    struct Outcome {
        enum class Kind { saved, cancelled, failed };
        Kind kind = Kind::cancelled;
        // The file written or tried.
        QString path;
        // Why the write failed, for the log.
        QString error;

        bool operator==(const Outcome&) const = default;
    };

    struct Deps {
        AnnotationSaveDialog& dialog;
        // Local time of the suggested name.
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        // "Tulvo", "Zembra" or "Dravo".
        QString productName;
        // Where the dialog opens; empty: startFolder() of the user's folders.
        QString folder;
    };

    // Everything given must outlive the saver.
    explicit AnnotationFileSaver(Deps deps);
    ~AnnotationFileSaver();
    AnnotationFileSaver(const AnnotationFileSaver&) = delete;
    AnnotationFileSaver& operator=(const AnnotationFileSaver&) = delete;

    // Asks for a place and writes `png` there; `done` (may be empty) hears how it went, unless the
    // saver is gone by then.
    void save(const QByteArray& png, std::function<void(const Outcome&)> done);

    // "<product>_yyyyMMdd_HHmmss.png", the digits in the POSIX locale.
    static QString defaultFileName(const QString& productName, const QDateTime& localTime);
    // The first of the three folders that exists; `home` when none does.
    static QString startFolder(const QString& desktop, const QString& pictures, const QString& home);
    // The same over the user's Desktop, Pictures and home folders.
    static QString startFolder();
    // Writes `png` to `path` so that the file is either whole or untouched; a link standing at `path`
    // is replaced, not written through. Any thread.
    static Outcome writeAtomically(const QByteArray& png, const QString& path);

private:
    Deps m_deps;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
