#include "platform/atspi/AtspiElementDetector.h"
#include "platform/atspi/AtspiPasswordFocus.h"
#include "platform/atspi/AtspiScrollProbe.h"
#include "platform/atspi/AtspiThread.h"

#include "fakes/FakePermissionPlatform.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PrivateSessionBus.h"
#include "fakes/XvfbSession.h"
#include "platform/atspi/AtspiThread.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <future>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace atspi_detector_test {

// The session bus and D-Bus calls want the one application object of the process; made on first use.
QCoreApplication* detectorTestApplication()
{
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    static int argc = 1;
    static char name[] = "tulvo_platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return &app;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10'000)) process.kill();
    process.waitForFinished(10'000);
}

// "name x y width height" lines of the target window.
std::optional<QRectF> rectNamed(const QByteArray& lines, const QByteArray& name)
{
    for (const QByteArray& line : lines.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 5 && fields[0] == name)
            return QRectF(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
    }
    return std::nullopt;
}

} // namespace atspi_detector_test

TEST(AtspiElementDetectorAvailability, OnlyTheDirectChannelWithTheAccessibilityBusAnswering)
{
    auto queue = std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    auto trusted = std::make_shared<FakePermissionPlatform>();
    trusted->trustedClient = true;
    auto untrusted = std::make_shared<FakePermissionPlatform>();
    untrusted->trustedClient = false;

    AtspiThread thread;
    EXPECT_TRUE(AtspiElementDetector(thread, BuildTarget::tulvoDirect, trusted, queue).isAvailable());
    EXPECT_FALSE(AtspiElementDetector(thread, BuildTarget::tulvoAppStore, trusted, queue).isAvailable());
    EXPECT_FALSE(AtspiElementDetector(thread, BuildTarget::zembraAppStore, trusted, queue).isAvailable());
    EXPECT_FALSE(AtspiElementDetector(thread, BuildTarget::tulvoDirect, untrusted, queue).isAvailable());
}

// The real thing: a Qt window on a private X display, its elements on a private accessibility bus.
// The suite's cases share them: the accessibility client of this process connects once.
class AtspiElementDetectorTest : public ::testing::Test {
protected:
    struct Desktop {
        XvfbSession* session = nullptr;
        std::unique_ptr<PrivateSessionBus> bus;
        QProcess launcher;
        QProcess target;
        QTemporaryDir folder;
    };

    static void SetUpTestSuite()
    {
        using namespace atspi_detector_test;
        detectorTestApplication();
        if (!QFileInfo::exists(QString::fromLatin1(kBusLauncher))) {
            skipReason = QStringLiteral("the accessibility bus launcher (at-spi2-core) is not installed");
            return;
        }
        desktop = new Desktop;
        failure = bringUp(*desktop);
        atspi = std::make_unique<AtspiThread>();
    }

    static void TearDownTestSuite()
    {
        atspi.reset();
        if (desktop) {
            atspi_detector_test::stop(desktop->target);
            atspi_detector_test::stop(desktop->launcher);
            desktop->bus.reset();
            delete desktop;
            desktop = nullptr;
        }
        x11.end();
    }

    // Starts the display, the buses and the window; the reason when one does not come up.
    static std::optional<QString> bringUp(Desktop& d)
    {
        using namespace atspi_detector_test;
        if (!d.folder.isValid()) return QStringLiteral("no temporary folder");
        auto acquired = x11.acquire();
        if (!acquired) return acquired.error();
        d.session = *acquired;
        auto started =
            PrivateSessionBus::start(d.folder.path(), QStringLiteral("tulvo-element-detector-test-bus"));
        if (!started) return started.error();
        d.bus = std::move(*started);

        // The accessibility bus, found through the private session bus, away from the display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), d.bus->address());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), d.folder.path());
        environment.insert(QStringLiteral("HOME"), d.folder.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        // The launcher keeps the accessibility switch in GSettings; the private bus has no dconf
        // service, so a written switch would fall back to off once dconf's commit fails.
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        d.launcher.setProcessEnvironment(environment);
        d.launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        d.launcher.start(QString::fromLatin1(kBusLauncher), {});
        if (!d.launcher.waitForStarted(10'000)) return QStringLiteral("the bus launcher did not start");

        // This process's accessibility client is told the bus's address directly: libdbus keeps the
        // first session bus it meets for the rest of the process.
        QString address;
        const QDBusConnection connection = d.bus->connection();
        waitUntil([&] {
            const QDBusMessage reply =
                connection.call(QDBusMessage::createMethodCall(
                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                                QDBus::Block, 3'000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                address = reply.arguments().constFirst().toString();
            return !address.isEmpty();
        });
        if (address.isEmpty()) return QStringLiteral("the accessibility bus never gave its address");
        qputenv("AT_SPI_BUS_ADDRESS", address.toUtf8());

        // Qt exposes its elements once the session's accessibility switch is on; the window turns it on
        // for itself, so that the switch is not what the chain depends on.
        environment.insert(QStringLiteral("DISPLAY"), d.session->display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        d.target.setProcessEnvironment(environment);
        d.target.setProcessChannelMode(QProcess::SeparateChannels);
        d.target.start(QStringLiteral(TULVO_ELEMENT_TARGET), {});
        if (!d.target.waitForStarted(10'000)) return QStringLiteral("the target window did not start");
        return std::nullopt;
    }

    void SetUp() override
    {
        if (skipReason) GTEST_SKIP() << skipReason->toStdString();
        ASSERT_FALSE(failure) << failure->toStdString();
        detector = std::make_unique<AtspiElementDetector>(*atspi, BuildTarget::tulvoDirect, permissions,
                                                          queue, desktop->bus->connection());
    }

    QProcess& target() { return desktop->target; }

    // The target window's rectangle of that name, as the window tells it now.
    std::optional<QRectF> targetRect(const QByteArray& name, const QByteArray& request = "where\n")
    {
        target().write(request);
        if (!target().waitForReadyRead(2'000)) return std::nullopt;
        QByteArray lines = target().readAll();
        while (lines.count('\n') < 4 && target().waitForReadyRead(2'000))
            lines += target().readAll();
        return atspi_detector_test::rectNamed(lines, name);
    }

    ElementChain askChain(QPointF point)
    {
        std::optional<ElementChain> answer;
        detector->elementChain(point, target().processId(), ElementDetecting::kOverlayMaxDepth, lifetime,
                               [&](ElementChain found) { answer = std::move(found); });
        waitUntil(
            [&] {
                queue->runPending();
                return answer.has_value();
            },
            5.0);
        return answer.value_or(ElementChain{});
    }

    // The widget's rectangle and the chain at its centre once they agree: the window manager moves the
    // window after it is shown, and the window registers with the accessibility bus a moment after it
    // starts. The last of both when they never do.
    std::pair<std::optional<QRectF>, ElementChain> chainAtWidget(const QByteArray& name)
    {
        std::optional<QRectF> rect;
        ElementChain chain;
        waitUntil([&] {
            rect = targetRect(name);
            chain = rect ? askChain(rect->center()) : ElementChain{};
            return !chain.empty() && chain.front().frame == *rect;
        });
        return {rect, chain};
    }

    template <typename Ask> std::optional<QString> answerOf(Ask ask)
    {
        std::optional<std::optional<QString>> answer;
        ask([&](std::optional<QString> value) { answer = std::move(value); });
        waitUntil([&] {
            queue->runPending();
            return answer.has_value();
        });
        return answer.value_or(std::optional<QString>(u"(no answer)"_qs));
    }

    static constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";
    static inline SuiteXvfbSession x11;
    static inline Desktop* desktop = nullptr;
    // One AT-SPI connection for the whole suite, as the application has one for its whole run.
    static inline std::unique_ptr<AtspiThread> atspi;
    static inline std::optional<QString> failure;
    static inline std::optional<QString> skipReason;
    std::shared_ptr<FakePermissionPlatform> permissions = std::make_shared<FakePermissionPlatform>();
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::unique_ptr<AtspiElementDetector> detector;
    Lifetime lifetime;
};

TEST_F(AtspiElementDetectorTest, TheChainAtAButtonStartsWithTheButtonAndReadsItsRoleAndName)
{
    const auto [button, chain] = chainAtWidget("button");
    ASSERT_TRUE(button) << "the target window never told where its button is";
    ASSERT_FALSE(chain.empty()) << "no element at the button's centre";
    EXPECT_EQ(chain.front().frame, *button);
    ASSERT_GE(chain.size(), 2u) << "the window holds the button";
    EXPECT_TRUE(chain.back().frame.contains(*button));
    for (std::size_t level = 1; level < chain.size(); ++level)
        EXPECT_FALSE(isNearlySameFrame(chain[level].frame, chain[level - 1].frame)) << level;

    const ElementHandle element = chain.front().element;
    EXPECT_EQ(answerOf([&](auto done) { detector->role(element, lifetime, done); }), u"push button"_qs);
    EXPECT_EQ(answerOf([&](auto done) { detector->text(element, lifetime, done); }), u"Capture"_qs);

    // Nothing at a point of the screen no window of the application covers.
    EXPECT_TRUE(askChain({1, 1}).empty());
}

TEST_F(AtspiElementDetectorTest, APasswordFieldIsNeverRead)
{
    const auto [field, chain] = chainAtWidget("password");
    ASSERT_TRUE(field);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front().frame, *field);
    const ElementHandle element = chain.front().element;
    EXPECT_EQ(answerOf([&](auto done) { detector->role(element, lifetime, done); }), u"password text"_qs);
    EXPECT_EQ(answerOf([&](auto done) { detector->text(element, lifetime, done); }), std::nullopt);
}

TEST_F(AtspiElementDetectorTest, SwitchingElementsOnTurnsOnTheSessionsAccessibility)
{
    const QDBusConnection connection = desktop->bus->connection();
    auto isEnabled = [&]() -> std::optional<bool> {
        QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        request << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
        const QDBusReply<QDBusVariant> reply = connection.call(request, QDBus::Block, 3'000);
        if (!reply.isValid()) return std::nullopt;
        return reply.value().variant().toBool();
    };
    ASSERT_TRUE(waitUntil([&] { return isEnabled().has_value(); })) << "the accessibility bus never answered";
    ASSERT_EQ(isEnabled(), false) << "the switch starts off in a fresh session";

    detector->enableAccessibility(target().processId());
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return isEnabled() == true;
    }));
}

// The scroll position probe's reads, over the same window. Qt gives its scroll areas no scroll-pane
// role (only "filler"), so its windows never get a probe; a vertical scroll bar it exposes is read as
// any toolkit's.
TEST_F(AtspiElementDetectorTest, TheScrollProbeFindsNoScrollPaneInQtButReadsAVerticalBar)
{
    permissions->trustedClient = true;
    AtspiScrollProbe access(*atspi, permissions);
    ASSERT_TRUE(access.isAvailable());
    struct Reading {
        bool element = false;
        bool scrollPane = false;
        // The first vertical bar among the children of the element and its ancestors, read.
        std::optional<double> fraction;
        bool barFound = false;
    };
    // Walks up from the element at a point on the AT-SPI thread, as the probe does.
    auto read = [&](QPointF at) {
        auto reading = std::make_shared<std::promise<Reading>>();
        access.post([&access, reading, pid = std::int32_t(target().processId()), at] {
            Reading found;
            auto element = access.elementAt(pid, at.toPoint());
            found.element = element != nullptr;
            for (int level = 0; element && level < 24; ++level, element = element->parent()) {
                found.scrollPane = found.scrollPane || element->isScrollArea();
                if (found.barFound) continue;
                if (const auto bar = element->verticalScrollBar()) {
                    found.barFound = true;
                    found.fraction = bar->fraction();
                }
            }
            reading->set_value(found);
        });
        auto result = reading->get_future();
        return result.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? result.get()
                                                                                      : Reading{};
    };

    // Once the window has settled where it tells (the bar's element is where the bar is).
    const auto [bar, barChain] = chainAtWidget("bar");
    ASSERT_TRUE(bar);
    const auto text = targetRect("scroll");
    ASSERT_TRUE(text);
    const Reading inText = read(text->center());
    ASSERT_TRUE(inText.element);
    EXPECT_FALSE(inText.scrollPane);

    const Reading atBar = read(bar->center());
    ASSERT_TRUE(atBar.barFound);
    EXPECT_EQ(atBar.fraction, 0.25);

    ASSERT_TRUE(targetRect("bar", "end\n"));
    std::optional<double> fraction;
    EXPECT_TRUE(waitUntil([&] { return (fraction = read(bar->center()).fraction) == 1.0; }))
        << fraction.value_or(-1);

    // Nothing of the application at a point none of its windows covers.
    EXPECT_FALSE(read({1, 1}).element);
}

// The focused field of another application, told over the accessibility bus as the focus moves: the
// target's password field is one, its button is not.
TEST_F(AtspiElementDetectorTest, APasswordFieldWithTheFocusIsToldAndTheFocusLeavingItIsToo)
{
    auto executor = std::make_shared<ManualExecutor>();
    executor->setRunsAtOnce(true);
    AtspiPasswordFocus focus(queue, executor, desktop->bus->connection());
    EXPECT_FALSE(focus.passwordFieldFocused());
    focus.start();
    const auto settled = [&](const std::function<bool()>& condition, double seconds) {
        return waitUntil(
            [&] {
                queue->runPending();
                QCoreApplication::processEvents();
                return condition();
            },
            seconds);
    };
    ASSERT_TRUE(settled([&] { return focus.isListening(); }, 20.0));
    // The window starts telling focus changes once it has heard of the listener: until then the
    // focus is moved away and back again, so that each round makes a change to tell.
    using Focused = AtspiPasswordFocus::Focused;
    const auto focusing = [&](const char* widget, Focused known) {
        bool first = true;
        return waitUntil([&] {
            if (!first) targetRect("button", std::strcmp(widget, "button") == 0 ? "focus-password\n" : "focus-button\n");
            first = false;
            targetRect("button", QByteArray("focus-") + widget + "\n");
            return settled([&] { return focus.focused() == known; }, 1.0);
        });
    };
    EXPECT_TRUE(focusing("password", Focused::password));
    EXPECT_TRUE(focus.passwordFieldFocused());
    EXPECT_TRUE(focusing("button", Focused::other));
    EXPECT_FALSE(focus.passwordFieldFocused());
    EXPECT_TRUE(focusing("password", Focused::password));
    EXPECT_TRUE(focus.passwordFieldFocused());
}

} // namespace tulvo::testing
