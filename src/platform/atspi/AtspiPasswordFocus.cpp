#include "platform/atspi/AtspiPasswordFocus.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <atomic>

namespace tulvo {

namespace {

constexpr auto kBusService = "org.a11y.Bus";
constexpr auto kBusPath = "/org/a11y/bus";
constexpr auto kRegistryService = "org.a11y.atspi.Registry";
constexpr auto kRegistryPath = "/org/a11y/atspi/registry";
constexpr auto kRegistryInterface = "org.a11y.atspi.Registry";
constexpr auto kObjectEventInterface = "org.a11y.atspi.Event.Object";
constexpr auto kAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr auto kFocusedEvent = "object:state-changed:focused";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Connections are kept by name in the process: each watcher has its own.
QString nextConnectionName()
{
    static std::atomic<int> next{1};
    return QStringLiteral("tulvo-atspi-password-focus-%1").arg(next++);
}

} // namespace

AtspiPasswordFocus::AtspiPasswordFocus(std::shared_ptr<MainQueue> mainQueue,
                                       std::shared_ptr<BackgroundExecutor> executor,
                                       QDBusConnection sessionBus)
    : m_mainQueue(std::move(mainQueue)), m_executor(std::move(executor)), m_sessionBus(std::move(sessionBus)),
      m_connectionName(nextConnectionName())
{
}

AtspiPasswordFocus::~AtspiPasswordFocus()
{
    m_lifetime.end();
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtspiPasswordFocus::start()
{
    if (m_started) return;
    m_started = true;
    if (const QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS"); !address.isEmpty()) {
        connectTo(address);
        return;
    }
    if (!m_sessionBus.isConnected()) return;
    QDBusMessage ask = QDBusMessage::createMethodCall(latin(kBusService), latin(kBusPath), latin(kBusService),
                                                      QStringLiteral("GetAddress"));
    auto* watcher = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(ask, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QString> reply = *call;
        if (reply.isError() || reply.value().isEmpty()) return;
        connectTo(reply.value());
    });
}

void AtspiPasswordFocus::connectTo(const QString& address)
{
    // The handshake with the bus waits on it: off the main thread.
    m_executor->post([mainQueue = m_mainQueue, address, name = m_connectionName,
                      done = m_lifetime.bind([this](bool connected) {
                          QDBusConnection bus(m_connectionName);
                          if (connected) listen(bus);
                      })] {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        const bool connected = bus.isConnected();
        mainQueue->async([done, connected]() mutable { done(connected); });
    });
}

void AtspiPasswordFocus::listen(const QDBusConnection& bus)
{
    m_bus = bus;
    // Subscribed before registering, so no event sent in between is lost.
    const bool subscribed =
        m_bus->connect(QString(), QString(), latin(kObjectEventInterface), QStringLiteral("StateChanged"),
                       this, SLOT(stateChanged(QDBusMessage)));
    if (!subscribed) return;
    QDBusMessage registration =
        QDBusMessage::createMethodCall(latin(kRegistryService), latin(kRegistryPath),
                                       latin(kRegistryInterface), QStringLiteral("RegisterEvent"));
    registration << latin(kFocusedEvent) << QStringList() << QString();
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus->asyncCall(registration, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        m_listening = true;
        Q_EMIT listening();
    });
}

void AtspiPasswordFocus::stateChanged(const QDBusMessage& message)
{
    // (state, gained, 0, any data, properties); the state is named in the signal's first argument.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("focused")) return;
    const Element element{message.service(), message.path()};
    if (arguments.at(1).toInt() == 0) {
        if (m_focused == element) {
            m_focused.reset();
            setState(Focused::nothing);
        }
        return;
    }
    m_focused = element;
    setState(Focused::asking);
    askRole(element);
}

void AtspiPasswordFocus::askRole(const Element& element)
{
    QDBusMessage ask = QDBusMessage::createMethodCall(element.service, element.path,
                                                      latin(kAccessibleInterface), QStringLiteral("GetRole"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(ask, kCallTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, element](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // An answer about an element that lost the focus meanwhile says nothing of the one now.
                if (m_focused != element) return;
                const QDBusPendingReply<uint> reply = *call;
                // No answer: the element may still be a password field.
                if (reply.isError()) return;
                setState(reply.value() == kPasswordTextRole ? Focused::password : Focused::other);
            });
}

void AtspiPasswordFocus::setState(Focused state)
{
    if (state == m_state) return;
    const bool before = passwordFieldFocused();
    m_state = state;
    if (passwordFieldFocused() != before) Q_EMIT focusChanged();
}

bool AtspiPasswordFocus::passwordFieldFocused() const
{
    return m_state == Focused::asking || m_state == Focused::password;
}

} // namespace tulvo
