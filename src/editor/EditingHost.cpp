#include "editor/EditingHost.h"

#include "editor/ElementSelection.h"

#include <algorithm>

namespace tulvo::editor {

std::vector<QUuid> EditingHost::selectedIDs() const
{
    return ElementSelection::allIDs(primarySelection(), coSelection());
}

std::optional<std::size_t> EditingHost::elementIndex(const QUuid& id) const
{
    const std::vector<annotation::AnnotationElement>& elements = editedDocument().elements;
    const auto found = std::ranges::find(elements, id, &annotation::AnnotationElement::id);
    if (found == elements.end()) return std::nullopt;
    return std::size_t(found - elements.begin());
}

const annotation::AnnotationElement* EditingHost::findElement(const QUuid& id) const
{
    const auto index = elementIndex(id);
    return index ? &editedDocument().elements[*index] : nullptr;
}

} // namespace tulvo::editor
