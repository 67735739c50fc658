#include "screenshotoverlay/OverlayElementMode.h"

#include <Qt>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

OverlayElementMode::OverlayElementMode(OverlayElementSource& source, const OverlayServices& services,
                                       bool controlHeldAtOpen, Host host)
    : m_source(source), m_services(services), m_host(std::move(host)), m_armed(!controlHeldAtOpen)
{
}

std::optional<QRectF> OverlayElementMode::pickedRect() const
{
    if (!m_active || m_index < 0 || m_index >= static_cast<int>(m_chain.size())) return std::nullopt;
    return m_chain[static_cast<std::size_t>(m_index)].rect;
}

void OverlayElementMode::controlChanged(bool held, QPointF point)
{
    if (!held) {
        m_armed = true;
        exit();
        return;
    }
    enter(point);
}

bool OverlayElementMode::pointerMoved(QPointF local, bool controlHeld)
{
    if (!controlHeld) {
        m_armed = true;
        exit();
        return false;
    }
    if (!m_active) return enter(local);
    updateDetection(local);
    return true;
}

bool OverlayElementMode::enter(QPointF point)
{
    if (m_active || !m_armed || !m_host.choosing() || !m_source.isAvailable()) return false;
    m_active = true;
    m_window.reset();
    m_lastQueryPoint.reset();
    m_host.changed();
    updateDetection(point);
    return true;
}

void OverlayElementMode::exit()
{
    if (!m_active) return;
    m_active = false;
    dropPending();
    m_chain.clear();
    m_index = 0;
    m_window.reset();
    m_needsPermission = false;
    m_lastQueryPoint.reset();
    m_host.changed();
}

void OverlayElementMode::clearChain()
{
    dropPending();
    const bool shown = !m_chain.empty() || m_window || m_point;
    m_chain.clear();
    m_index = 0;
    m_window.reset();
    m_point.reset();
    m_lastQueryPoint.reset();
    if (shown) m_host.changed();
}

bool OverlayElementMode::stepLevel(int delta)
{
    if (!m_active || m_chain.empty()) return false;
    const int last = static_cast<int>(m_chain.size()) - 1;
    const int index = static_cast<int>(std::clamp<qint64>(qint64(m_index) + delta, 0, last));
    if (index == m_index) return false;
    m_index = index;
    m_host.changed();
    return true;
}

bool OverlayElementMode::scrolled(double deltaY)
{
    if (!m_active || m_chain.empty()) return false;
    if (deltaY > 0)
        stepLevel(1);
    else if (deltaY < 0)
        stepLevel(-1);
    return true;
}

bool OverlayElementMode::keyPressed(int key)
{
    switch (key) {
    case Qt::Key_BracketRight:
    case Qt::Key_Up:
        if (!m_active) return false;
        stepLevel(1);
        return true;
    case Qt::Key_BracketLeft:
    case Qt::Key_Down:
        if (!m_active) return false;
        stepLevel(-1);
        return true;
    case Qt::Key_C:
        if (!pickedRect()) return false;
        copyPickedText();
        return true;
    default: return false;
    }
}

void OverlayElementMode::updateDetection(QPointF local)
{
    if (!m_active || !m_host.choosing()) return;
    m_point = local;
    if (m_lastQueryPoint && distance(local, *m_lastQueryPoint) < kRequeryDistance) {
        m_host.changed();
        return;
    }
    m_lastQueryPoint = local;
    detect(local);
}

void OverlayElementMode::detect(QPointF local)
{
    // An answer still on its way is about an older pointer position.
    const quint64 generation = ++m_generation;
    const bool available = m_source.isAvailable();
    m_needsPermission = !available;
    m_coarse = false;
    const PickableWindow* window = OverlayElementSource::windowAt(m_host.windows(), local);
    if (!available || !window) {
        logDetection(local, available, window ? window->pid : -1, 0);
        m_chain.clear();
        m_index = 0;
        m_window = window ? std::optional(*window) : std::nullopt;
        m_host.changed();
        return;
    }
    // The chain shown so far stays until the answer replaces it: the pointer moved only a little.
    const PickableWindow found = *window;
    m_source.detector().elementChain(m_source.queryPoint(local), found.pid, ElementDetecting::kOverlayMaxDepth,
                                     m_lifetime, [this, local, found, generation](ElementChain chain) {
                                         if (generation != m_generation) return;
                                         chainArrived(local, found, chain, generation);
                                     });
}

void OverlayElementMode::chainArrived(QPointF local, const PickableWindow& window, const ElementChain& chain,
                                      quint64 generation)
{
    m_chain = m_source.offeredLevels(chain);
    m_index = 0;
    if (m_chain.empty())
        m_window = window;
    else
        m_window.reset();
    logDetection(local, true, window.pid, m_chain.size());
    m_host.changed();

    // An application that has not built its element tree yet answers with nothing, with its page,
    // or with one element about as large as its window.
    if (chain.empty()) {
        coarseDecided(true, window.pid);
        return;
    }
    const QRectF first = m_source.localFrame(chain.front().frame);
    if (first.width() >= kCoarseShare * window.rect.width() && first.height() >= kCoarseShare * window.rect.height()) {
        coarseDecided(true, window.pid);
        return;
    }
    m_source.detector().role(chain.front().element, m_lifetime,
                             [this, pid = window.pid, generation](std::optional<QString> role) {
                                 if (generation != m_generation) return;
                                 coarseDecided(role == QString::fromUtf16(ElementDetecting::kWebDocumentRole),
                                               pid);
                             });
}

void OverlayElementMode::coarseDecided(bool coarse, qint64 pid)
{
    m_coarse = coarse;
    if (!coarse) return;
    if (m_source.wakeOnce(pid))
        scheduleRedetect(0);
    else if (m_redetectAttempt && !m_redetectScheduled)
        scheduleRedetect(*m_redetectAttempt + 1);
}

void OverlayElementMode::scheduleRedetect(int attempt)
{
    m_redetect.cancel();
    m_redetectScheduled = false;
    if (attempt > kLastRedetectAttempt || !m_services.mainQueue) {
        m_redetectAttempt.reset();
        return;
    }
    m_redetectScheduled = true;
    m_redetect = m_services.mainQueue->after((attempt + 1) * kRedetectStep, m_lifetime, [this, attempt] {
        m_redetectScheduled = false;
        if (!m_active || !m_coarse || !m_point || !m_host.choosing()) {
            m_redetectAttempt.reset();
            return;
        }
        m_redetectAttempt = attempt;
        m_lastQueryPoint = *m_point;
        detect(*m_point);
    });
}

void OverlayElementMode::dropPending()
{
    ++m_generation;
    m_redetect.cancel();
    m_redetect = Cancellable();
    m_redetectScheduled = false;
    m_redetectAttempt.reset();
}

void OverlayElementMode::copyPickedText()
{
    if (m_copyPending) return;
    const std::optional<QRectF> picked = pickedRect();
    if (!picked) return;
    m_copyPending = true;
    m_source.detector().text(
        m_chain[static_cast<std::size_t>(m_index)].element, m_lifetime, [this](std::optional<QString> text) {
            m_copyPending = false;
            // The capture ended meanwhile (a click took the element, Escape): nothing to copy into.
            if (!m_host.choosing()) return;
            if (!text || !m_services.desktop || !m_services.desktop->copyText(*text)) {
                if (m_services.desktop) m_services.desktop->beep();
                return;
            }
            if (m_host.textCopied) m_host.textCopied();
        });
}

void OverlayElementMode::logDetection(QPointF local, bool available, qint64 pid, std::size_t kept) const
{
    axLog([&] {
        return QStringLiteral("detect at %1 avail=%2 win.pid=%3 chain=%4")
            .arg(describePoint(local), available ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(pid)
            .arg(kept);
    });
}

} // namespace tulvo
