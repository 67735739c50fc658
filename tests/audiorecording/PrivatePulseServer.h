#pragma once

// A private PulseAudio daemon on its own socket in a temporary folder: a null sink as default output
// with a sine playing into it (the system audio), and a second one with another sine whose sound a
// source that is not a monitor takes up (the microphone). Tests skip when it cannot start.

#include "audiorecording/PulseAudioInputs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace tulvo::audiorecording_test {

class PrivatePulseServer {
public:
    // The modules start() loads besides its socket.
    static QStringList standardModules()
    {
        return {"module-null-sink sink_name=speakers", "module-sine sink=speakers frequency=660",
                "module-null-sink sink_name=room", "module-sine sink=room frequency=440",
                "module-remap-source master=room.monitor source_name=microphone"};
    }

    // Empty when the server runs with `modules` loaded (it must list a microphone); else why it
    // does not, for GTEST_SKIP.
    QString start(const QStringList& modules = standardModules())
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty())
            return QStringLiteral("pulseaudio is not installed (scripts/bootstrap installs it)");
        if (!runtime.isValid()) return QStringLiteral("no temporary folder");
        socket = runtime.path() + "/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", runtime.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("XDG_CONFIG_HOME", runtime.path() + "/config");
        environment.insert("PULSE_RUNTIME_PATH", runtime.path() + "/pulse");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        // --system=no and no daemonizing work for root too; -n loads nothing but the modules named.
        QStringList arguments{"--daemonize=no", "--system=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                              "--use-pid-file=no", "--disable-shm", "--log-target=stderr",
                              // Its threads before the machine's ordinary work where the system
                              // allows it, so a busy machine does not break the sound it carries.
                              "--high-priority=yes", "--realtime=yes", "-L",
                              "module-native-protocol-unix auth-anonymous=1 socket=" + socket};
        for (const QString& module : modules)
            arguments << "-L" << module;
        daemon.start(program, arguments);
        if (!daemon.waitForStarted(10000)) return QStringLiteral("the sound server could not be started");
        inputs.emplace(QFile::encodeName("unix:" + socket));
        // Ready once it lists its sources.
        const QDeadlineTimer deadline(10000);
        while (inputs->microphones().empty() && !deadline.hasExpired() && daemon.state() == QProcess::Running)
            QThread::msleep(50);
        if (inputs->microphones().empty())
            return QStringLiteral("the sound server did not come up: ") +
                   QString::fromLocal8Bit(daemon.readAll());
        return {};
    }

    void stop()
    {
        if (daemon.state() == QProcess::NotRunning) return;
        daemon.terminate();
        if (!daemon.waitForFinished(5000)) daemon.kill();
        daemon.waitForFinished(5000);
    }

    ~PrivatePulseServer() { stop(); }

    QTemporaryDir runtime;
    QString socket;
    QProcess daemon;
    std::optional<PulseAudioInputs> inputs;
};

} // namespace tulvo::audiorecording_test
