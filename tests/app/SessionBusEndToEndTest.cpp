// The application launched with a session bus that takes connections and never answers: Qt's own
// start would wait on it for good, so the program finds out first and starts without the bus.

#include "X11AppTest.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tulvo::testing {

namespace {

// A bus that takes every connection and keeps it, and never says a word.
class SilentBus {
public:
    explicit SilentBus(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            const int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) m_held.push_back(connection);
        });
    }
    ~SilentBus()
    {
        m_notifier.reset();
        for (const int connection : m_held)
            ::close(connection);
        if (m_fd >= 0) ::close(m_fd);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool listening() const { return m_notifier != nullptr; }
    std::size_t connections() const { return m_held.size(); }

private:
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<int> m_held;
};

} // namespace

class SessionBusEndToEndTest : public X11AppProcessTest {
protected:
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment environment = X11AppProcessTest::environment();
        if (!busAddress.isEmpty()) environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, busAddress);
        return environment;
    }

    // Seconds from the start of the application to the end of its launch; negative when it never
    // completed.
    double launchSeconds()
    {
        QElapsedTimer timer;
        timer.start();
        if (!startApplication()) return -1;
        return double(timer.elapsed()) / 1000.0;
    }

    QString busAddress;
};

TEST_F(SessionBusEndToEndTest, ASilentSessionBusDoesNotStopTheLaunch)
{
    if (HasFatalFailure()) return;
    // A launch without any bus, for how long launching takes on this machine now.
    const double withoutBus = launchSeconds();
    ASSERT_GE(withoutBus, 0) << failureContext().toStdString();
    application.kill();
    application.waitForFinished(5000);
    output.clear();

    SilentBus silent(home.filePath(u"silent-bus"_qs));
    ASSERT_TRUE(silent.listening());
    busAddress = u"unix:path="_qs + home.filePath(u"silent-bus"_qs);

    const double withSilentBus = launchSeconds();
    ASSERT_GE(withSilentBus, 0) << failureContext().toStdString();
    EXPECT_LT(withSilentBus - withoutBus, 5.0) << withSilentBus << " s against " << withoutBus << " s";
    EXPECT_GT(silent.connections(), 0u) << "the application never tried the bus";
    // It says why the features of the bus are missing.
    EXPECT_TRUE(output.contains("the session bus takes connections but does not answer"))
        << failureContext().toStdString();
    EXPECT_TRUE(output.contains(
        "the keyring, the desktop portal, the file manager and notifications are unavailable"));
}

} // namespace tulvo::testing
