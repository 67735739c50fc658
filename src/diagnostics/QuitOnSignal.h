#pragma once

// Turns SIGTERM and SIGINT into a clean quit of the event loop, so the shut-down steps run.
//
// The launch diagnostics' signal handler writes its external-quit line and then, while an object of
// this class exists, wakes it through a pipe instead of ending the process; the object calls
// `onQuit` on its thread (the application passes QCoreApplication::quit). If the shut-down has not
// ended the process within kForcedExitSeconds, it is ended anyway, and a second SIGTERM or SIGINT
// ends it at once. Without such an object (before the event loop exists) the signals end the
// process as SIGHUP does.
//
// Takes effect once LaunchDiagnostics::begin() has installed the signal handlers. One object at a
// time, on the main thread.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tulvo {

class QuitOnSignal : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignal(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitOnSignal() override;

    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

    // Whether the pipe could be made; without it the signals end the process at once.
    bool isActive() const { return m_writeFD >= 0; }

private:
    void drain();

    std::function<void()> m_onQuit;
    int m_readFD = -1;
    int m_writeFD = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tulvo
