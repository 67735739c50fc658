// Ink that expires: with a positive lifetime every element fades out during its last kExpiryFade
// seconds and is removed when its life is over. Expiry is no edit: nothing of it goes to undo.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include <cmath>

namespace tulvo {

void LiveAnnotationCanvas::setElementLifetime(double seconds)
{
    if (seconds == m_elementLifetime) return;
    m_elementLifetime = seconds;
    if (seconds <= 0) {
        if (m_state.expiryTimer) m_state.expiryTimer->invalidate();
        m_state.expiryTimer.reset();
        restoreExpiringOpacities();
        return;
    }
    stampMissingBirthdays();
    ensureExpiry();
}

void LiveAnnotationCanvas::stampBirthday(const QUuid& id)
{
    if (const annotation::AnnotationElement* element = this->element(id))
        m_state.birthdays[id] = InkBirthday{now(), element->style.opacity};
    if (m_elementLifetime > 0) ensureExpiry();
}

void LiveAnnotationCanvas::stampMissingBirthdays()
{
    const double at = now();
    std::set<QUuid> present;
    for (const annotation::AnnotationElement& element : m_document.elements) {
        present.insert(element.id);
        m_state.birthdays.try_emplace(element.id, InkBirthday{at, element.style.opacity});
    }
    std::erase_if(m_state.birthdays, [&](const auto& entry) { return !present.contains(entry.first); });
}

void LiveAnnotationCanvas::ensureExpiry()
{
    if (m_state.expiryTimer || m_elementLifetime <= 0) return;
    m_state.expiryTimer = startTimer(kExpiryInterval, true, [this] { tickExpiry(); });
}

void LiveAnnotationCanvas::tickExpiry()
{
    const auto stopTimer = [this] {
        if (m_state.expiryTimer) m_state.expiryTimer->invalidate();
        m_state.expiryTimer.reset();
    };
    if (m_elementLifetime <= 0) {
        stopTimer();
        return;
    }
    stampMissingBirthdays();
    const double at = now();
    std::set<QUuid> expired;
    std::optional<annotation::Rect> dirty;
    const auto addDirty = [&](const annotation::AnnotationElement& element) {
        const annotation::Rect box = drawnBounds(element);
        dirty = dirty ? unitedRect(*dirty, box) : box;
    };
    const std::optional<QUuid> edited = editedElementID();
    for (const auto& [id, birthday] : m_state.birthdays) {
        if (id == edited || id == m_state.draftID) continue;
        annotation::AnnotationElement* element = mutableElement(id);
        if (element == nullptr) continue;
        const double remaining = m_elementLifetime - (at - birthday.at);
        if (remaining <= 0) {
            expired.insert(id);
            addDirty(*element);
            continue;
        }
        const double target =
            remaining < kExpiryFade ? birthday.opacity * remaining / kExpiryFade : birthday.opacity;
        if (std::abs(element->style.opacity - target) > kExpiryOpacityTolerance) {
            adjustOpacityQuietly(id, target);
            addDirty(*element);
        }
    }
    if (!expired.empty()) {
        std::erase_if(m_document.elements, [&](const auto& element) { return expired.contains(element.id); });
        for (const QUuid& id : expired) {
            m_state.birthdays.erase(id);
            m_state.coSelectedIDs.erase(id);
        }
        if (m_state.selectedID && expired.contains(*m_state.selectedID)) m_state.selectedID.reset();
        notifyDocumentChange();
    }
    if (dirty) setNeedsDisplay(dirty);
    if (m_state.birthdays.empty()) stopTimer();
}

void LiveAnnotationCanvas::restoreExpiringOpacities()
{
    std::optional<annotation::Rect> dirty;
    for (const auto& [id, birthday] : m_state.birthdays) {
        const annotation::AnnotationElement* element = this->element(id);
        if (element == nullptr || element->style.opacity == birthday.opacity) continue;
        adjustOpacityQuietly(id, birthday.opacity);
        const annotation::Rect box = drawnBounds(*element);
        dirty = dirty ? unitedRect(*dirty, box) : box;
    }
    if (dirty) setNeedsDisplay(dirty);
}

void LiveAnnotationCanvas::adjustOpacityQuietly(const QUuid& id, double opacity)
{
    if (annotation::AnnotationElement* element = mutableElement(id)) element->style.opacity = opacity;
}

} // namespace tulvo
