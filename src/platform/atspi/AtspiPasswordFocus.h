#pragma once

// Whether the focused field of any application is a password field, learnt over AT-SPI without ever
// blocking the main thread: focus changes arrive as the accessibility bus's "object:state-changed:
// focused" events, and for each newly focused element its role is asked with an asynchronous call.
// An element whose role is "password text" is a password field. From a focus change until its role
// is known the answer is yes: the first characters typed into a new field may belong to a password.
//
// Start-up: the accessibility bus's address is AT_SPI_BUS_ADDRESS when set, else org.a11y.Bus's
// answer on the session bus (asked asynchronously); the connection to it is made on the background
// executor, the only step that may wait. The event is registered with the accessibility registry,
// so that toolkits that send only what someone listens to send it. Without a session bus or an
// accessibility bus it never learns anything and answers no.
//
// Main thread: made, started, asked and destroyed there.

#include "core/Lifetime.h"
#include "platform/PasswordFieldWatching.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QDBusMessage;

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class AtspiPasswordFocus final : public QObject, public PasswordFieldWatching {
    Q_OBJECT
public:
    // AT-SPI's role of a password field (ATSPI_ROLE_PASSWORD_TEXT).
    static constexpr unsigned kPasswordTextRole = 40;
    // How long the bus's address and an element's role may take; a focused element that does not tell
    // its role within this stays "maybe a password" until the focus moves on.
    static constexpr int kCallTimeoutMilliseconds = 2000;

    // `executor` connects to the accessibility bus; `sessionBus` carries org.a11y.Bus.
    AtspiPasswordFocus(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                       QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~AtspiPasswordFocus() override;
    AtspiPasswordFocus(const AtspiPasswordFocus&) = delete;
    AtspiPasswordFocus& operator=(const AtspiPasswordFocus&) = delete;

    // What is known of the element with the focus.
    enum class Focused {
        // None has it, as far as the bus told.
        nothing,
        // Its role has been asked and has not come back yet.
        asking,
        password,
        other,
    };

    // Finds the accessibility bus and listens; once.
    void start();
    // True while a password field has the focus or the role of the focused element is not known yet.
    bool passwordFieldFocused() const override;
    Focused focused() const { return m_state; }
    // Whether focus changes are listened to now.
    bool isListening() const { return m_listening; }

Q_SIGNALS:
    // The answer of passwordFieldFocused() may have changed.
    void focusChanged();
    // Focus changes are listened to from now on.
    void listening();

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message);

private:
    struct Element {
        QString service;
        QString path;
        bool operator==(const Element&) const = default;
    };

    void connectTo(const QString& address);
    void listen(const QDBusConnection& bus);
    void askRole(const Element& element);
    void setState(Focused state);

    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    QDBusConnection m_sessionBus;
    std::optional<QDBusConnection> m_bus;
    QString m_connectionName;
    bool m_started = false;
    bool m_listening = false;
    // The element that gained the focus last, while it has it.
    std::optional<Element> m_focused;
    Focused m_state = Focused::nothing;
    // Ends with the watcher: a connection made after it is gone is dropped.
    Lifetime m_lifetime;
};

} // namespace tulvo
