#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QCoreApplication>
#include <QNativeGestureEvent>
#include <QWindow>

#include <algorithm>

namespace tulvo {

// Sees every event of the application while installed. A pinch reaches the window the server sent
// it to first and, unless that window's widget takes it there, the widget under the pointer next:
// only the first delivery (to a window) is offered, so each step is offered once.
class PinnedStickerMagnifyEventRouter::Filter final : public QObject {
public:
    explicit Filter(PinnedStickerMagnifyEventRouter& router) : m_router(router) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::NativeGesture || !watched->isWindowType()) return false;
        const auto& pinch = static_cast<const QNativeGestureEvent&>(*event);
        if (pinch.gestureType() != Qt::ZoomNativeGesture) return false;
        QWindow* target = static_cast<QWindow*>(watched);
        while (QWindow* parent = target->parent())
            target = parent;
        ++m_router.m_pinchesSeen;
        return m_router.dispatch(pinch, target);
    }

private:
    PinnedStickerMagnifyEventRouter& m_router;
};

PinnedStickerMagnifyEventRouter::PinnedStickerMagnifyEventRouter() : m_filter(std::make_unique<Filter>(*this))
{
}

PinnedStickerMagnifyEventRouter::~PinnedStickerMagnifyEventRouter()
{
    removeListener();
}

void PinnedStickerMagnifyEventRouter::registerOwner(QObject* owner, Handler handler)
{
    if (!owner || !handler) return;
    const auto known =
        std::ranges::find_if(m_entries, [owner](const Entry& entry) { return entry.owner == owner; });
    if (known != m_entries.end())
        known->handler = std::move(handler);
    else
        m_entries.push_back({owner, std::move(handler)});
    installIfNeeded();
}

void PinnedStickerMagnifyEventRouter::unregisterOwner(QObject* owner)
{
    // A gone owner's pointer reads null, so an owner made later at the same address is not confused
    // with it.
    if (owner) std::erase_if(m_entries, [owner](const Entry& entry) { return entry.owner == owner; });
    dropVanishedOwners();
    if (m_entries.empty()) removeListener();
}

std::vector<QObject*> PinnedStickerMagnifyEventRouter::owners() const
{
    std::vector<QObject*> alive;
    for (const Entry& entry : m_entries)
        if (entry.owner) alive.push_back(entry.owner);
    return alive;
}

bool PinnedStickerMagnifyEventRouter::dispatch(const QNativeGestureEvent& pinch, QWindow* target)
{
    dropVanishedOwners();
    // A handler may register or unregister owners, or delete one: each owner is looked up again
    // before it is asked, and a copy of its handler is called.
    std::vector<QPointer<QObject>> order;
    order.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        order.push_back(entry.owner);
    for (const QPointer<QObject>& owner : order) {
        if (!owner) continue;
        const auto entry =
            std::ranges::find_if(m_entries, [&owner](const Entry& e) { return e.owner == owner; });
        if (entry == m_entries.end()) continue;
        const Handler handler = entry->handler;
        if (handler(pinch, target)) return true;
    }
    return false;
}

void PinnedStickerMagnifyEventRouter::dropVanishedOwners()
{
    std::erase_if(m_entries, [](const Entry& entry) { return entry.owner.isNull(); });
}

void PinnedStickerMagnifyEventRouter::installIfNeeded()
{
    if (m_listening) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    application->installEventFilter(m_filter.get());
    m_listening = true;
}

void PinnedStickerMagnifyEventRouter::removeListener()
{
    if (!m_listening) return;
    // Safe during delivery too: Qt skips a filter removed while events pass through the filters.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(m_filter.get());
    m_listening = false;
}

} // namespace tulvo
