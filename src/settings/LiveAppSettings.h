#pragma once

// The observable copy of the settings, for long-lived parts outside the panel (the capture card, the
// region translation card) that must follow every change. The application makes one from the stored
// settings at start-up and hands it to those parts. The panel publishes each new record with
// `update`; readers take `settings()`, connect to `settingsChanged`, or register a handler with
// `observe`. Main thread only.

#include "settings/AppSettings.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

namespace tulvo {

class LiveAppSettings : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const AppSettings&)>;

    // Keeps one registration alive: destroying (or resetting) the token removes its handler. It
    // refers to its LiveAppSettings weakly, so it may outlive it.
    class ObservationToken {
    public:
        ObservationToken() = default;
        ObservationToken(ObservationToken&& other) noexcept;
        ObservationToken& operator=(ObservationToken&& other) noexcept;
        ObservationToken(const ObservationToken&) = delete;
        ObservationToken& operator=(const ObservationToken&) = delete;
        ~ObservationToken();

        // Null for a default-made or moved-from token.
        QUuid id() const { return m_id; }
        // Removes the handler now; the token is then empty.
        void reset();

    private:
        friend class LiveAppSettings;
        ObservationToken(QUuid id, LiveAppSettings* owner) : m_id(id), m_owner(owner) {}

        QUuid m_id;
        QPointer<LiveAppSettings> m_owner;
    };

    // An instance with the given settings and no observers; reads nothing from the store.
    explicit LiveAppSettings(AppSettings settings, QObject* parent = nullptr);
    ~LiveAppSettings() override;

    const AppSettings& settings() const { return m_settings; }

    // Registers `handler` after the others. It is not called now, only on each later change.
    // Handlers should hold their owner weakly.
    [[nodiscard]] ObservationToken observe(Handler handler);

    // Publishes a new record: nothing happens when it equals the current one; otherwise the record is
    // stored, `settingsChanged` is emitted and every handler registered at this moment is called in
    // registration order (registrations made or removed meanwhile do not change who is called).
    void update(const AppSettings& settings);

Q_SIGNALS:
    void settingsChanged(const tulvo::AppSettings& settings);

private:
    void cancel(const QUuid& id);

    AppSettings m_settings;
    std::vector<std::pair<QUuid, Handler>> m_observers;
};

} // namespace tulvo
