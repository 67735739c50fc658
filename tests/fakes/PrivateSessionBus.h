#pragma once

// A D-Bus session bus of a test's own, started in `folder` with no services to start on demand;
// stopped when destroyed. Header-only: only tests that link Qt D-Bus include it.

#include "fakes/XvfbSession.h"

#include <QDBusConnection>
#include <QFile>
#include <QString>

#include <expected>
#include <memory>

#include <signal.h>

namespace tulvo::testing {

class PrivateSessionBus {
public:
    // `connectionName` names this test's connection to the bus (Qt keeps connections by name).
    static std::expected<std::unique_ptr<PrivateSessionBus>, QString> start(const QString& folder,
                                                                            QString connectionName)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return std::unexpected(QStringLiteral("cannot write the bus config"));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(folder) +
                   "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        const ChildRun run = runChild(QStringLiteral("dbus-daemon"),
                                      {QStringLiteral("--config-file=") + config, QStringLiteral("--fork"),
                                       QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        const QList<QByteArray> lines = run.output.trimmed().split('\n');
        if (!run.finished || run.exitCode != 0 || lines.size() != 2)
            return std::unexpected(QStringLiteral("dbus-daemon did not start: ") +
                                   QString::fromUtf8(run.output));
        auto bus = std::unique_ptr<PrivateSessionBus>(new PrivateSessionBus(std::move(connectionName)));
        bus->m_address = QString::fromUtf8(lines.at(0).trimmed());
        bus->m_pid = lines.at(1).trimmed().toInt();
        if (bus->m_pid <= 0) return std::unexpected(QStringLiteral("dbus-daemon gave no process id"));
        return bus;
    }

    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(m_connectionName);
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    QString address() const { return m_address; }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, m_connectionName); }

private:
    explicit PrivateSessionBus(QString connectionName) : m_connectionName(std::move(connectionName)) {}

    QString m_connectionName;
    QString m_address;
    pid_t m_pid = -1;
};

} // namespace tulvo::testing
