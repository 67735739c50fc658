#include "editor/AnnotationEditorController.h"

#include "annotation/DocumentRenderer.h"
#include "editor/AnnotationEditorSettings.h"
#include "editor/AnnotationStyleStore.h"
#include "editor/ElementSelection.h"

namespace tulvo::editor {

namespace controller_detail {

// The engine every new translation starts with: the first one in the user's order that can be
// used now (the on-device one is listed first but this system may lack it), else the first one, else
// the on-device one.
QString initialProviderID(const EditorServices& services)
{
    if (services.translation) {
        const auto providers = services.translation->providers();
        for (const TranslationProviderConfiguration& provider : providers)
            if (services.translation->isReady(provider)) return provider.id;
        if (!providers.empty()) return providers.front().id;
    }
    return TranslationProviderConfiguration::onDevice().id;
}

} // namespace controller_detail

AnnotationEditorController::AnnotationEditorController(AnnotationDocument initialDocument,
                                                       EditorServices services,
                                                       std::optional<AnnotationStyleStore> styleStore,
                                                       bool persistsDefaults, QObject* parent)
    : QObject(parent), m_announce([this] { Q_EMIT published(); }),
      document(m_announce, std::move(initialDocument)), toolbarPlacedAbove(m_announce, false),
      ocrMode(m_announce, false), ocrState(m_announce, OCRState{}), selectedID(m_announce, std::nullopt),
      coSelectedIDs(m_announce, std::set<QUuid>{}), canUndo(m_announce, false), canRedo(m_announce, false),
      translateMode(m_announce, false), translateState(m_announce, TranslateState::idle()),
      translateElapsedSeconds(m_announce, 0), lastTranslationPair(m_announce, std::nullopt),
      dictionary(m_announce, std::nullopt),
      translateProviderID(m_announce, controller_detail::initialProviderID(services)),
      m_style(*this, m_announce), m_services(std::move(services)),
      m_mosaic(std::make_unique<annotation::MosaicEngine>(document->base))
{
    m_style.m_persistsDefaults = persistsDefaults;
    if (styleStore) {
        m_style.loadDefaults(*styleStore);
    } else if (m_services.settings) {
        m_style.loadDefaults(AnnotationStyleStore::load(
            m_services.settings->current<AnnotationEditorSettings>().styleDefaults));
    } else {
        m_style.loadDefaults(AnnotationStyleStore::defaults());
    }
}

AnnotationEditorController::~AnnotationEditorController() = default;

std::optional<AnnotationElement> AnnotationEditorController::element(const std::optional<QUuid>& id) const
{
    if (!id) return std::nullopt;
    if (const auto index = elementIndex(*id)) return document->elements[*index];
    return std::nullopt;
}

std::optional<QUuid> AnnotationEditorController::elementAt(Point at, double tolerance) const
{
    return m_hits.topmost(document->elements, document.revision(), at, tolerance);
}

std::vector<QUuid> AnnotationEditorController::allSelectedIDs() const
{
    return ElementSelection::allIDs(selectedID(), coSelectedIDs());
}

std::optional<QImage> AnnotationEditorController::flattenImage() const
{
    return annotation::DocumentRenderer::render(document);
}

std::optional<QByteArray> AnnotationEditorController::flattenPNG() const
{
    return annotation::DocumentRenderer::renderPNG(document);
}

bool AnnotationEditorController::recordIfChanged(const AnnotationSnapshot& baseline)
{
    if (document->snapshot() == baseline) return false;
    m_undo.record(baseline);
    refreshUndoFlags();
    return true;
}

void AnnotationEditorController::commitGestureBaseline()
{
    if (m_gestureBaseline) recordIfChanged(*m_gestureBaseline);
    m_gestureBaseline.reset();
}

void AnnotationEditorController::refreshUndoFlags()
{
    canUndo = m_undo.canUndo();
    canRedo = m_undo.canRedo();
}

void AnnotationEditorController::notifyChange()
{
    if (onChange) onChange();
}

void AnnotationEditorController::modifyDocument(const std::function<void(AnnotationDocument&)>& change)
{
    document.modify(change);
}

bool AnnotationEditorController::revertUndoGroup()
{
    if (!m_gestureBaseline) return false;
    document.modify([&](AnnotationDocument& edited) { edited.apply(*m_gestureBaseline); });
    m_gestureBaseline.reset();
    return true;
}

void AnnotationEditorController::recordUndoStep(const AnnotationSnapshot& before)
{
    m_undo.record(before);
    refreshUndoFlags();
}

} // namespace tulvo::editor
