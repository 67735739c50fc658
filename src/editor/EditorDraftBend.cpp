#include "editor/EditorDraftBend.h"

#include "core/MainQueue.h"
#include "editor/EditingHost.h"
#include "editor/EditorTool.h"

#include <algorithm>

namespace tulvo::editor {

EditorDraftBend::EditorDraftBend(EditingHost& host, std::shared_ptr<MainQueue> queue, const Lifetime& owner,
                                 Rules rules, std::function<std::optional<QUuid>()> draft)
    : m_host(host), m_queue(std::move(queue)), m_owner(owner), m_rules(std::move(rules)),
      m_draft(std::move(draft))
{
}

void EditorDraftBend::reset(annotation::Point at)
{
    m_gesture.reset(at);
    m_easing = {};
    stop();
}

double EditorDraftBend::askedBend(annotation::Point from, annotation::Point to, annotation::Point current,
                                  bool constrained)
{
    return draftBend(m_gesture, from, to, current, constrained);
}

double EditorDraftBend::aim(double target)
{
    m_easing.target = target;
    if (!m_easingRuns && !m_easing.settled()) {
        m_easingRuns = true;
        scheduleStep();
    }
    return m_easing.displayed;
}

void EditorDraftBend::finish()
{
    stop();
    const std::optional<QUuid> draft = bendingDraft();
    if (!draft || !m_easing.finish()) return;
    show(*draft, m_easing.target);
}

void EditorDraftBend::stop()
{
    m_pendingStep.cancel();
    m_pendingStep = Cancellable();
    m_easingRuns = false;
}

bool EditorDraftBend::bends(annotation::AnnotationKind::Case kind) const
{
    return std::ranges::find(m_rules.bendingKinds, kind) != m_rules.bendingKinds.end();
}

std::optional<QUuid> EditorDraftBend::bendingDraft() const
{
    const std::optional<QUuid> draft = m_draft();
    const annotation::AnnotationElement* element = draft ? m_host.findElement(*draft) : nullptr;
    if (!element || !bends(element->kind.kind())) return std::nullopt;
    return draft;
}

void EditorDraftBend::show(const QUuid& draft, double curvature)
{
    m_host.modifyDocument([&](annotation::AnnotationDocument& d) {
        const auto found = std::ranges::find(d.elements, draft, &annotation::AnnotationElement::id);
        if (found != d.elements.end()) found->style.curvature = curvature;
    });
}

void EditorDraftBend::scheduleStep()
{
    m_pendingStep = m_queue->after(annotation::DraftBendEasing::kStepInterval, m_owner, [this] {
        step();
        if (m_easingRuns) scheduleStep();
    });
}

void EditorDraftBend::step()
{
    const std::optional<QUuid> draft = bendingDraft();
    if (!draft) {
        stop();
        return;
    }
    if (!m_easing.step()) stop();
    show(*draft, m_easing.displayed);
    m_host.elementsChanged();
}

} // namespace tulvo::editor
