#pragma once

// A sound server of a test's own for the programs it starts: a null sink as output, and a sine as
// the default source, reached over a socket in `runtime`.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTest>

namespace tulvo::testing {

// Starts it in `sound`, its socket's path in `socket`; empty when it runs, else why not.
inline QString startTestSoundServer(QProcess& sound, const QString& runtime, QString& socket)
{
    const QString program = QStandardPaths::findExecutable(u"pulseaudio"_qs);
    if (program.isEmpty()) return u"pulseaudio is not installed"_qs;
    QDir().mkpath(runtime);
    socket = runtime + u"/native"_qs;
    QFile script(runtime + u"/default.pa"_qs);
    if (!script.open(QIODevice::WriteOnly)) return u"no script for the sound server"_qs;
    script.write(
        "load-module module-native-protocol-unix auth-anonymous=1 socket=" + QFile::encodeName(socket) +
        "\nload-module module-null-sink sink_name=speakers\n"
        "load-module module-sine-source source_name=microphone rate=48000 frequency=440\n"
        "set-default-sink speakers\nset-default-source microphone\n");
    script.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, runtime);
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    environment.insert(u"XDG_CONFIG_HOME"_qs, runtime + u"/config"_qs);
    environment.insert(u"PULSE_RUNTIME_PATH"_qs, runtime);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_qs);
    sound.setProcessEnvironment(environment);
    sound.setProcessChannelMode(QProcess::MergedChannels);
    sound.start(program, {u"--daemonize=no"_qs, u"--system=no"_qs, u"-n"_qs, u"--exit-idle-time=-1"_qs,
                          u"--use-pid-file=no"_qs, u"--disable-shm"_qs, u"--log-target=stderr"_qs, u"-F"_qs,
                          script.fileName()});
    if (!sound.waitForStarted(10000)) return u"the sound server could not be started"_qs;
    // Up once a client can ask it for its sources.
    const bool up = QTest::qWaitFor(
        [&] {
            if (sound.state() != QProcess::Running) return true;
            QProcess pactl;
            QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
            client.insert(u"PULSE_SERVER"_qs, u"unix:"_qs + socket);
            pactl.setProcessEnvironment(client);
            pactl.start(u"pactl"_qs, {u"list"_qs, u"short"_qs, u"sources"_qs});
            return pactl.waitForFinished(5000) && pactl.exitCode() == 0 &&
                   pactl.readAllStandardOutput().contains("microphone");
        },
        20000);
    if (!up || sound.state() != QProcess::Running)
        return u"the sound server did not come up: "_qs + QString::fromLocal8Bit(sound.readAll());
    return {};
}

// Ends the server startTestSoundServer() started, if it runs.
inline void stopTestSoundServer(QProcess& sound)
{
    if (sound.state() == QProcess::NotRunning) return;
    sound.terminate();
    if (!sound.waitForFinished(5000)) sound.kill();
    sound.waitForFinished(5000);
}

} // namespace tulvo::testing
