#include "editor/EditorMarquee.h"

#include "editor/EditingHost.h"

namespace tulvo::editor {

EditorMarquee::EditorMarquee(EditingHost& host, ElementSelection::MarqueeHit rule)
    : m_host(host), m_rule(rule)
{
}

void EditorMarquee::begin(annotation::Point at)
{
    m_start = at;
    m_baseline = Baseline{m_host.primarySelection(), m_host.coSelection()};
    m_rect.reset();
}

bool EditorMarquee::dragTo(annotation::Point to)
{
    if (!m_start) return false;
    m_rect = annotation::Rect::spanning(*m_start, to);
    apply(*m_rect);
    return true;
}

void EditorMarquee::apply(const annotation::Rect& rect)
{
    if (!m_baseline) return;
    std::optional<QUuid> primary = m_host.primarySelection();
    std::set<QUuid> co = m_host.coSelection();
    ElementSelection::applyMarquee(
        primary, co, m_baseline->primary, m_baseline->co,
        ElementSelection::touchedBy(m_host.editedDocument().elements, rect, m_rule));
    m_host.setPrimarySelection(primary);
    m_host.setCoSelection(std::move(co));
}

void EditorMarquee::end()
{
    m_start.reset();
    m_baseline.reset();
    m_rect.reset();
}

} // namespace tulvo::editor
