#include "platform/atspi/AtspiElementDetector.h"

#include "core/MainQueue.h"
#include "platform/SystemPermissionPlatform.h"
#include "platform/atspi/AtspiHitTest.h"
#include "platform/atspi/AtspiThread.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <functional>

// GLib's headers use names Qt defines as keywords.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <atspi/atspi.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

namespace tulvo::atspi_detector_detail {

// How deep a hit test goes from a window inward; trees are far shallower, this only stops a toolkit
// that keeps answering with new elements.
constexpr int kMaxHitDepth = 64;

// Holds a reference of an accessible object; released on the AT-SPI thread.
class AtspiElement final : public ElementReference {
public:
    // Takes over one reference.
    AtspiElement(AtspiThread& thread, AtspiAccessible* accessible)
        : m_thread(thread), m_accessible(accessible)
    {
    }
    ~AtspiElement() override
    {
        if (!m_accessible) return;
        AtspiAccessible* accessible = m_accessible;
        m_thread.post([accessible] { g_object_unref(accessible); });
    }
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    // On the AT-SPI thread only.
    AtspiAccessible* accessible() const { return m_accessible; }

private:
    AtspiThread& m_thread;
    AtspiAccessible* m_accessible;
};

ElementHandle adopt(AtspiAccessible* accessible)
{
    return accessible ? std::make_shared<const AtspiElement>(*AtspiThread::current(), accessible) : nullptr;
}

AtspiAccessible* accessibleOf(const ElementHandle& element)
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(element.get());
    return atspi ? atspi->accessible() : nullptr;
}

// A GError that frees itself; its code for debug lines.
struct Error {
    GError* error = nullptr;
    ~Error() { clear(); }
    void clear()
    {
        if (error) g_error_free(error);
        error = nullptr;
    }
    GError** out()
    {
        clear();
        return &error;
    }
    int code() const { return error ? error->code : 0; }
};

QString takeString(gchar* text)
{
    if (!text) return {};
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

std::optional<QString> roleName(AtspiAccessible* accessible)
{
    Error error;
    gchar* name = atspi_accessible_get_role_name(accessible, error.out());
    if (!name || error.error) {
        g_free(name);
        return std::nullopt;
    }
    return takeString(name);
}

std::optional<QRectF> extentsOf(AtspiAccessible* accessible)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (!component) return std::nullopt;
    Error error;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, error.out());
    g_object_unref(component);
    if (!rect) return std::nullopt;
    const QRectF frame(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    if (error.error) return std::nullopt;
    return frame;
}

// The application with process id `pid` among the desktop's, with a reference, or null.
AtspiAccessible* applicationOf(qint64 pid, int& errorCode)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return nullptr;
    Error error;
    const gint count = atspi_accessible_get_child_count(desktop, error.out());
    errorCode = error.code();
    AtspiAccessible* found = nullptr;
    for (gint index = 0; index < count && !found; ++index) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, error.out());
        if (!application) continue;
        const guint owner = atspi_accessible_get_process_id(application, error.out());
        if (!error.error && static_cast<qint64>(owner) == pid)
            found = application;
        else
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

bool contains(const std::optional<QRectF>& frame, QPoint point)
{
    return frame && point.x() >= frame->left() && point.x() < frame->right() && point.y() >= frame->top() &&
           point.y() < frame->bottom();
}

// The innermost element of `application` at `point`, with a reference, or null.
AtspiAccessible* elementAt(AtspiAccessible* application, QPoint point, int& errorCode)
{
    Error error;
    const gint count = atspi_accessible_get_child_count(application, error.out());
    errorCode = error.code();
    // The window at the point; the active one when windows of the application overlap there.
    AtspiAccessible* window = nullptr;
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* candidate = atspi_accessible_get_child_at_index(application, index, error.out());
        if (!candidate) continue;
        if (!contains(extentsOf(candidate), point)) {
            g_object_unref(candidate);
            continue;
        }
        AtspiStateSet* states = atspi_accessible_get_state_set(candidate);
        const bool active = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
        if (states) g_object_unref(states);
        if (!window || active) {
            if (window) g_object_unref(window);
            window = candidate;
            if (active) break;
        } else {
            g_object_unref(candidate);
        }
    }
    if (!window) return nullptr;
    // Inward, child by child: toolkits answer with the child at the point, not always the innermost.
    AtspiAccessible* current = window;
    for (int depth = 0; depth < kMaxHitDepth; ++depth) {
        AtspiComponent* component = atspi_accessible_get_component_iface(current);
        if (!component) break;
        AtspiAccessible* child = atspi_component_get_accessible_at_point(
            component, point.x(), point.y(), ATSPI_COORD_TYPE_SCREEN, error.out());
        g_object_unref(component);
        if (!child) break;
        if (child == current) {
            g_object_unref(child);
            break;
        }
        g_object_unref(current);
        current = child;
    }
    return current;
}

// The element tree as the chain walk reads it, for one request.
class AtspiTree final : public ElementTreeReading {
public:
    explicit AtspiTree(std::function<bool()> stillWanted) : m_stillWanted(std::move(stillWanted)) {}

    std::optional<QRectF> frame(const ElementHandle& element) override
    {
        AtspiAccessible* accessible = accessibleOf(element);
        return accessible ? extentsOf(accessible) : std::nullopt;
    }

    ElementHandle parent(const ElementHandle& element) override
    {
        AtspiAccessible* accessible = accessibleOf(element);
        // A request that was superseded meanwhile stops walking.
        if (!accessible || !m_stillWanted()) return nullptr;
        Error error;
        // The application stands above its windows; above it is the desktop, no part of the chain.
        if (atspi_accessible_get_role(accessible, error.out()) == ATSPI_ROLE_APPLICATION) return nullptr;
        return adopt(atspi_accessible_get_parent(accessible, error.out()));
    }

private:
    std::function<bool()> m_stillWanted;
};

// The element's text, or nothing; nothing at all for a password field (or one whose role cannot be
// told).
std::optional<QString> textOf(AtspiAccessible* accessible)
{
    Error error;
    const AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error.error || role == ATSPI_ROLE_PASSWORD_TEXT) return std::nullopt;
    auto string = [&error](gchar* value) -> std::optional<QString> {
        if (!value || error.error) {
            g_free(value);
            return std::nullopt;
        }
        return takeString(value);
    };
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    // Read one after the other, and only as far as needed: each is a call to the application.
    const std::function<std::optional<QString>()> readers[] = {
        [&] { return text ? string(atspi_text_get_text(text, 0, -1, error.out())) : std::nullopt; },
        [&] { return string(atspi_accessible_get_name(accessible, error.out())); },
        [&] { return string(atspi_accessible_get_description(accessible, error.out())); },
        [&]() -> std::optional<QString> {
            if (!text || atspi_text_get_n_selections(text, error.out()) <= 0) return std::nullopt;
            AtspiRange* range = atspi_text_get_selection(text, 0, error.out());
            if (!range) return std::nullopt;
            const gint start = range->start_offset;
            const gint end = range->end_offset;
            g_free(range);
            return string(atspi_text_get_text(text, start, end, error.out()));
        },
    };
    std::optional<QString> found;
    for (const auto& read : readers) {
        const std::optional<QString> candidate[] = {read()};
        if ((found = readableText(candidate))) break;
    }
    if (text) g_object_unref(text);
    return found;
}

} // namespace tulvo::atspi_detector_detail

namespace tulvo {

namespace atspi = atspi_detector_detail;

AtspiElementDetector::AtspiElementDetector(AtspiThread& thread, BuildTarget target,
                                           std::shared_ptr<SystemPermissionPlatform> permissions,
                                           std::shared_ptr<MainQueue> mainQueue, QDBusConnection sessionBus)
    : m_thread(thread), m_target(target), m_permissions(std::move(permissions)),
      m_mainQueue(std::move(mainQueue)), m_sessionBus(std::move(sessionBus)),
      m_chainGeneration(std::make_shared<std::atomic<quint64>>(0))
{
}

AtspiElementDetector::~AtspiElementDetector()
{
    // Requests under way answer nobody from now on.
    m_chainGeneration->fetch_add(1);
}

bool AtspiElementDetector::isAvailable()
{
    return m_target.channel == BuildChannel::direct && m_permissions &&
           m_permissions->isTrustedAccessibilityClient();
}

void AtspiElementDetector::elementChain(QPointF point, qint64 pid, int maxDepth, const Lifetime& owner,
                                        std::function<void(ElementChain)> done)
{
    const quint64 generation = m_chainGeneration->fetch_add(1) + 1;
    auto current = m_chainGeneration;
    auto answer = owner.bind([current, generation, done = std::move(done)](ElementChain chain) {
        if (current->load() == generation) done(std::move(chain));
    });
    m_thread.post([current, generation, point, pid, maxDepth, mainQueue = m_mainQueue,
                   answer = std::move(answer)]() mutable {
        auto stillWanted = [current, generation] { return current->load() == generation; };
        if (!stillWanted()) return;
        AtspiThread& thread = *AtspiThread::current();
        ElementChain chain;
        const QPoint pixel = point.toPoint();
        int errorCode = 0;
        AtspiAccessible* hit = nullptr;
        if (thread.connect()) {
            thread.setTimeout(kRequestTimeoutMilliseconds);
            if (AtspiAccessible* application = atspi::applicationOf(pid, errorCode)) {
                hit = atspi::elementAt(application, pixel, errorCode);
                g_object_unref(application);
            }
        }
        if (!hit) {
            axLog([&] {
                return QStringLiteral("hit pid=%1 at %2 FAILED err=%3")
                    .arg(pid)
                    .arg(describePoint(point))
                    .arg(errorCode);
            });
        } else {
            const ElementHandle element = atspi::adopt(hit);
            axLog([&] {
                return QStringLiteral("hit pid=%1 at %2 ok role=%3")
                    .arg(pid)
                    .arg(describePoint(point))
                    .arg(atspi::roleName(hit).value_or(QStringLiteral("?")));
            });
            atspi::AtspiTree tree(stillWanted);
            chain = buildElementChain(element, maxDepth, tree);
            axLog([&] {
                return QStringLiteral("chain pid=%1 levels=%2 frames=%3")
                    .arg(pid)
                    .arg(chain.size())
                    .arg(describeFrames(chain));
            });
        }
        if (!stillWanted()) return;
        mainQueue->async(
            [answer = std::move(answer), chain = std::move(chain)]() mutable { answer(std::move(chain)); });
    });
}

void AtspiElementDetector::role(ElementHandle element, const Lifetime& owner,
                                std::function<void(std::optional<QString>)> done)
{
    auto answer = onMainThread<std::optional<QString>>(m_mainQueue, owner, std::move(done));
    m_thread.post([element = std::move(element), answer = std::move(answer)] {
        AtspiThread& thread = *AtspiThread::current();
        AtspiAccessible* accessible = atspi::accessibleOf(element);
        std::optional<QString> role;
        if (accessible && thread.connect()) {
            thread.setTimeout(kRequestTimeoutMilliseconds);
            role = atspi::roleName(accessible);
        }
        answer(role);
    });
}

void AtspiElementDetector::text(ElementHandle element, const Lifetime& owner,
                                std::function<void(std::optional<QString>)> done)
{
    auto answer = onMainThread<std::optional<QString>>(m_mainQueue, owner, std::move(done));
    m_thread.post([element = std::move(element), answer = std::move(answer)] {
        AtspiThread& thread = *AtspiThread::current();
        AtspiAccessible* accessible = atspi::accessibleOf(element);
        std::optional<QString> text;
        if (accessible && thread.connect()) {
            thread.setTimeout(kRequestTimeoutMilliseconds);
            text = atspi::textOf(accessible);
        }
        answer(text);
    });
}

void AtspiElementDetector::enableAccessibility(qint64 pid)
{
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    request << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(true));
    if (!m_sessionBus.isConnected()) {
        axLog([pid] { return QStringLiteral("enableAccessibility pid=%1 manual=-1 enhanced=-1").arg(pid); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_sessionBus.asyncCall(request, kSwitchTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [pid](QDBusPendingCallWatcher* finished) {
        // The desktop has one switch for both of the requests other systems make.
        const int code = finished->isError() ? static_cast<int>(finished->error().type()) : 0;
        axLog([pid, code] {
            return QStringLiteral("enableAccessibility pid=%1 manual=%2 enhanced=%2").arg(pid).arg(code);
        });
        finished->deleteLater();
    });
}

} // namespace tulvo
