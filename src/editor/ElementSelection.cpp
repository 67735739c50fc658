#include "editor/ElementSelection.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"

#include <algorithm>

namespace tulvo::editor {

std::vector<QUuid> ElementSelection::allIDs(const std::optional<QUuid>& primary, const std::set<QUuid>& co)
{
    std::vector<QUuid> ids(co.begin(), co.end());
    if (primary && !co.contains(*primary)) ids.push_back(*primary);
    return ids;
}

void ElementSelection::deselect(std::optional<QUuid>& primary, std::set<QUuid>& co, const QUuid& id)
{
    if (primary != id) {
        co.erase(id);
        return;
    }
    primary.reset();
    if (!co.empty()) primary = co.extract(co.begin()).value();
}

void ElementSelection::makePrimary(std::optional<QUuid>& primary, std::set<QUuid>& co, const QUuid& id)
{
    if (primary && *primary != id) co.insert(*primary);
    co.erase(id);
    primary = id;
}

ElementSelection::ElementPress ElementSelection::press(std::optional<QUuid>& primary, std::set<QUuid>& co,
                                                     const QUuid& id, bool additive)
{
    const bool isSelected = primary == id || co.contains(id);
    if (additive && isSelected) {
        deselect(primary, co, id);
        return ElementPress::deselected;
    }
    if (additive || isSelected) {
        makePrimary(primary, co, id);
        return ElementPress::madePrimary;
    }
    co.clear();
    primary = id;
    return ElementPress::selectedAlone;
}

void ElementSelection::prune(std::optional<QUuid>& primary, std::set<QUuid>& co,
                             const std::function<bool(const QUuid&)>& exists)
{
    if (primary && !exists(*primary)) primary.reset();
    std::erase_if(co, [&exists](const QUuid& id) { return !exists(id); });
    if (!primary && !co.empty()) primary = co.extract(co.begin()).value();
}

void ElementSelection::applyMarquee(std::optional<QUuid>& primary, std::set<QUuid>& co,
                                    const std::optional<QUuid>& basePrimary, const std::set<QUuid>& baseCo,
                                    const std::vector<QUuid>& touched)
{
    std::set<QUuid> chosen = baseCo;
    if (basePrimary) chosen.insert(*basePrimary);
    chosen.insert(touched.begin(), touched.end());
    primary = basePrimary ? basePrimary : (touched.empty() ? std::nullopt : std::optional(touched.back()));
    if (primary) chosen.erase(*primary);
    co = std::move(chosen);
}

std::vector<QUuid> ElementSelection::touchedBy(const std::vector<annotation::AnnotationElement>& elements,
                                               const annotation::Rect& rect, MarqueeHit rule)
{
    std::vector<QUuid> touched;
    for (const annotation::AnnotationElement& element : elements) {
        const annotation::Rect box = annotation::ElementBounds::visualBox(element);
        if (rule == MarqueeHit::sharedArea) {
            const std::optional<annotation::Rect> common = box.intersection(rect);
            if (common && !common->isEmpty()) touched.push_back(element.id);
            continue;
        }
        if (element.kind.kind() == annotation::AnnotationKind::Case::watermark) continue;
        const annotation::Rect area = box.united(annotation::ElementRotation::worldBounds(box, element));
        if (rect.intersection(area)) touched.push_back(element.id);
    }
    return touched;
}

} // namespace tulvo::editor
