#include "editor/AnnotationEditorController.h"

#include "editor/AnnotationStyleStore.h"

#include <type_traits>

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

AnnotationEditorController::AnnotationEditorController(AnnotationDocument initialDocument,
                                                       EditorServices services,
                                                       std::optional<AnnotationStyleStore> styleStore,
                                                       bool persistsDefaults, QObject* parent)
    : QObject(parent), m_announce([this] { Q_EMIT published(); }),
      document(m_announce, std::move(initialDocument)), toolbarPlacedAbove(m_announce, false),
      ocrMode(m_announce, false), ocrState(m_announce, OCRState{}),
      strokeColor(m_announce, annotation::colors::red), lineWidth(m_announce, 24),
      mosaicBlockSize(m_announce, 16), blurRadius(m_announce, 12), magnifierZoom(m_announce, 4),
      dashed(m_announce, false), shadowEnabled(m_announce, false), outlineEnabled(m_announce, true),
      fillEnabled(m_announce, false), textFontSize(m_announce, 40), watermarkAngle(m_announce, -45),
      watermarkOpacity(m_announce, 0.25), watermarkSpacing(m_announce, 1),
      spotlightVeilOpacity(m_announce, 0.5), elementOpacity(m_announce, 1),
      selectedID(m_announce, std::nullopt), coSelectedIDs(m_announce, std::set<QUuid>{}),
      canUndo(m_announce, false), canRedo(m_announce, false), m_services(std::move(services)),
      m_toolWidths(defaultToolWidths()), m_mosaic(std::make_unique<annotation::MosaicEngine>(document->base)),
      m_persistsDefaults(persistsDefaults)
{
    if (styleStore) {
        loadDefaults(*styleStore);
    } else if (m_services.defaults) {
        loadDefaults(AnnotationStyleStore::load(*m_services.defaults));
    } else {
        loadDefaults(AnnotationStyleStore::defaults());
    }
}

AnnotationEditorController::~AnnotationEditorController() = default;

std::optional<AnnotationElement> AnnotationEditorController::element(const QUuid& id) const
{
    return {};
}

std::vector<QUuid> AnnotationEditorController::allSelectedIDs() const
{
    return {};
}

void AnnotationEditorController::selectAll() {}

void AnnotationEditorController::clearSelection() {}

void AnnotationEditorController::deleteSelected() {}

void AnnotationEditorController::nudgeSelected(double dx, double dy) {}

void AnnotationEditorController::duplicateSelected() {}

bool AnnotationEditorController::copySelected()
{
    return {};
}

bool AnnotationEditorController::cutSelected()
{
    return {};
}

bool AnnotationEditorController::pasteElement()
{
    return {};
}

void AnnotationEditorController::performUndo() {}

void AnnotationEditorController::performRedo() {}

void AnnotationEditorController::cycleColor(bool backward) {}

void AnnotationEditorController::changeSelectionLayer(bool forward, bool toEdge) {}

void AnnotationEditorController::moveSelected(bool forward) {}

void AnnotationEditorController::moveSelectedToEdge(bool front) {}

std::optional<QImage> AnnotationEditorController::flattenImage() const
{
    return {};
}

std::optional<QByteArray> AnnotationEditorController::flattenPNG() const
{
    return {};
}

bool AnnotationEditorController::recordIfChanged(const AnnotationSnapshot& baseline)
{
    return {};
}

void AnnotationEditorController::refreshUndoFlags() {}

void AnnotationEditorController::notifyChange() {}

std::optional<std::size_t> AnnotationEditorController::elementIndex(const QUuid& id) const
{
    return {};
}

} // namespace tulvo::editor
