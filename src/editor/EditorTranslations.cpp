// The translated elements of the document: replacing them after a run (keeping the sizes the user
// fixed by hand), hiding and showing them together, copying their text, and the dictionary entry of
// a recognised single word.

#include "editor/AnnotationEditorController.h"

#include "annotation/TranslatedBlock.h"
#include "editor/EditorClipboard.h"
#include "translation/WordLookup.h"

#include <QPointer>

#include <algorithm>
#include <map>

namespace tulvo::editor {

namespace translations_detail {

bool isTranslated(const AnnotationElement& element)
{
    return element.kind.translatedBlock() != nullptr;
}

} // namespace translations_detail

std::vector<QUuid> AnnotationEditorController::translatedElementIDs() const
{
    std::vector<QUuid> ids;
    for (const AnnotationElement& element : document->elements)
        if (translations_detail::isTranslated(element)) ids.push_back(element.id);
    return ids;
}

bool AnnotationEditorController::hasTranslations() const
{
    const auto& elements = document->elements;
    return std::any_of(elements.begin(), elements.end(), translations_detail::isTranslated);
}

bool AnnotationEditorController::translationsHidden() const
{
    const auto& elements = document->elements;
    return std::any_of(elements.begin(), elements.end(), [](const AnnotationElement& element) {
        const auto* block = element.kind.translatedBlock();
        return block && block->isHidden;
    });
}

bool AnnotationEditorController::translationsShown() const
{
    return hasTranslations() && !translationsHidden();
}

void AnnotationEditorController::replaceTranslations(const std::vector<AnnotationElement>& elements)
{
    const AnnotationSnapshot before = document->snapshot();

    // The sizes the user fixed, by source text; the first such block of a text wins.
    std::map<QString, double> lockedSizes;
    for (const AnnotationElement& element : document->elements) {
        const auto* block = element.kind.translatedBlock();
        if (block && block->fontSizeLocked) lockedSizes.try_emplace(block->source, element.style.fontSize);
    }

    document.modify([&](AnnotationDocument& edited) {
        std::erase_if(edited.elements, translations_detail::isTranslated);
        for (AnnotationElement element : elements) {
            const auto* block = element.kind.translatedBlock();
            if (!block) continue;
            if (const auto locked = lockedSizes.find(block->source); locked != lockedSizes.end()) {
                annotation::TranslatedBlock kept = *block;
                kept.fontSizeLocked = true;
                element.style.fontSize = locked->second;
                element.kind = annotation::AnnotationKind::translatedText(std::move(kept));
            }
            edited.elements.push_back(std::move(element));
        }
    });
    selectedID = std::nullopt;
    coSelectedIDs = std::set<QUuid>{};
    m_undo.record(before);
    refreshUndoFlags();
    notifyChange();
}

void AnnotationEditorController::setTranslationsHidden(bool hidden)
{
    document.modify([hidden](AnnotationDocument& edited) {
        for (AnnotationElement& element : edited.elements) {
            const auto* block = element.kind.translatedBlock();
            if (!block) continue;
            annotation::TranslatedBlock changed = *block;
            changed.isHidden = hidden;
            element.kind = annotation::AnnotationKind::translatedText(std::move(changed));
        }
    });
    if (hidden) {
        const std::vector<QUuid> translated = translatedElementIDs();
        const auto isTranslatedID = [&translated](const QUuid& id) {
            return std::find(translated.begin(), translated.end(), id) != translated.end();
        };
        if (selectedID() && isTranslatedID(*selectedID())) selectedID = std::nullopt;
        if (std::any_of(coSelectedIDs->begin(), coSelectedIDs->end(), isTranslatedID))
            coSelectedIDs.modify([&](std::set<QUuid>& ids) { std::erase_if(ids, isTranslatedID); });
    }
    notifyChange();
}

bool AnnotationEditorController::copyTranslations()
{
    QList<annotation::TranslatedBlock> blocks;
    for (const AnnotationElement& element : document->elements)
        if (const auto* block = element.kind.translatedBlock()) blocks.append(*block);
    const QString text = annotation::TranslatedBlockText::joined(blocks);
    if (text.isEmpty() || !m_services.clipboard) return false;
    // A clipboard that refused the text copied nothing: no confirmation for it.
    return m_services.clipboard->writeOwnText(text);
}

void AnnotationEditorController::lookUpWord(const QString& text)
{
    // Only the newest look-up may set the entry: an older answer arriving late would show the entry
    // of a word no longer on screen.
    const std::uint64_t generation = ++m_lookUpGeneration;
    if (!WordLookup::word(text) || !m_services.translation) {
        dictionary = std::nullopt;
        return;
    }
    QPointer<AnnotationEditorController> self(this);
    m_services.translation->lookUpWord(text, [self, generation](std::optional<DictionaryEntry> entry) {
        if (!self || self->m_lookUpGeneration != generation) return;
        self->dictionary = std::move(entry);
    });
}

} // namespace tulvo::editor
