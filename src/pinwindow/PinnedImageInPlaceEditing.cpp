#include "pinwindow/PinnedImageInPlaceEditing.h"

#include "annotation/AnnotationFileSaver.h"
#include "annotation/DocumentRenderer.h"
#include "core/MainQueue.h"
#include "core/ToastShowing.h"
#include "core/UTI.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationEditorServices.h"
#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/ScreenshotTextRecognition.h"
#include "localization/Localizer.h"
#include "pasteboard/OwnPasteboard.h"
#include "pin/PinnedContentPayload.h"
#include "pinimage/AnnotationEditToolbarPanel.h"
#include "pinimage/PinnedContentSaver.h"
#include "pinimage/PinnedImageCropOverlay.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinwindow/PinnedImagePanel.h"
#include "platform/PinRevealInputWatching.h"
#include "screenshotoverlay/RegionSelectionChrome.h"
#include "widgets/CanvasCursors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

Q_LOGGING_CATEGORY(pinEditingLog, "tulvo.pin.editing")

int roundedSide(double side)
{
    // Halves away from zero, never below one pixel.
    return std::max(1, static_cast<int>(std::round(side)));
}

} // namespace

PinnedImageInPlaceEditing::PinnedImageInPlaceEditing(Host host, const PinnedImageEditingDeps& deps)
    : m_host(std::move(host)), m_deps(deps)
{
}

PinnedImageInPlaceEditing::~PinnedImageInPlaceEditing()
{
    m_lifetime.end();
    m_ocrTask.reset();
    if (m_ocrModeWatch) QObject::disconnect(*m_ocrModeWatch);
    m_globalCropHandleMonitor.reset();
    m_toolbar.reset();
    m_cropOverlay.reset();
    // The canvas works on the editor: it goes first.
    if (m_canvas && m_host.panel && m_host.panel->content() == m_canvas.data())
        m_host.panel->setContent(nullptr);
    delete m_canvas.data();
    m_editController.reset();
}

editorview::AnnotationCanvasView* PinnedImageInPlaceEditing::canvas() const
{
    return m_canvas.data();
}

ImageAnalysisOverlayView* PinnedImageInPlaceEditing::ocrOverlay() const
{
    return m_ocrOverlay.data();
}

bool PinnedImageInPlaceEditing::supportsOCR() const
{
    return m_deps.textRecognition && m_deps.textRecognition->isSupported();
}

std::vector<QWidget*> PinnedImageInPlaceEditing::companions() const
{
    std::vector<QWidget*> windows;
    if (m_cropOverlay) windows.push_back(&m_cropOverlay->panel());
    if (m_toolbar) windows.push_back(&m_toolbar->panel());
    return windows;
}

void PinnedImageInPlaceEditing::beginEditing()
{
    PinnedImageSessionController& session = *m_host.session;
    if (m_isEditing || session.isAnimatingTransform() || !m_host.panel) return;
    const PinnedContentPayload& payload = m_host.payload();
    const PinnedImagePayload* image = payload.as<PinnedImagePayload>();
    const QImage picture = m_host.image();
    if (!image || !payload.allowsAnnotationEditing() || picture.isNull()) return;

    // The editor works on the image exactly as the pin shows it.
    const QImage shown = PinnedImageConversion::transformed(picture, session.rotationQuarterTurns(),
                                                            session.flipHorizontal(), session.flipVertical());

    session.exitViewportZoomIfNeeded();
    m_isEditing = true;

    if (m_host.hideChrome) m_host.hideChrome();
    if (session.isEditingText()) session.finishTextEditing();
    if (session.isSelectingImageText()) session.finishImageTextSelection();
    PinnedImagePanel& panel = *m_host.panel;
    panel.setTransparentForInput(false);

    annotation::AnnotationDocument document(shown, 1.0, annotation::Rect(0, 0, shown.width(), shown.height()),
                                            {});
    if (m_deps.shared) m_clipboardFollowed = m_deps.shared->editorOpened();
    m_editController = std::make_unique<editor::AnnotationEditorController>(
        std::move(document), m_deps.services, std::nullopt, true);
    editor::AnnotationEditorController& editorModel = *m_editController;
    // The crop is made on the overlay, not with the editor's own crop tool.
    editorModel.allowsCropTool = false;
    editorModel.offersPin = m_annotateOrigin;

    auto* canvas = new editorview::AnnotationCanvasView(editorModel);
    canvas->isCropRegionMode = true;
    canvas->texts = m_deps.toolbar.texts;
    canvas->setCommands(m_deps.toolbar.commands);
    m_canvas = canvas;

    editorModel.onChange = [canvas = m_canvas] {
        if (canvas) canvas->controllerDidChange();
    };
    editorModel.supportsOCR = supportsOCR();
    // It translates the picture where the application gave the editors translation, however editing
    // began.
    editorModel.supportsTranslation = m_deps.services.translation != nullptr;
    // The editor is ours: it never calls this after we are gone.
    editorModel.onCopyAllRecognizedText = [this] { return copyAllRecognizedText(); };
    // The OCR mode is followed from its next change on, one main-queue turn later.
    m_lastOCRMode = editorModel.ocrMode();
    m_ocrModeWatch =
        QObject::connect(&editorModel, &editor::AnnotationEditorController::published, this, [this] {
            if (!m_editController || m_editController->ocrMode() == m_lastOCRMode) return;
            const bool on = m_lastOCRMode = m_editController->ocrMode();
            m_host.mainQueue->async(m_lifetime, [this, on] {
                if (!m_isEditing) return;
                if (on)
                    enterOCRMode();
                else
                    exitEditOCRMode();
            });
        });

    panel.setContent(canvas);
    canvas->installEventFilter(this);
    canvas->setMouseTracking(true);

    panel.keyFocusGate().allowUserInitiatedKey();
    panel.show();
    panel.raise();
    panel.activateIfAllowed();
    canvas->setFocus(Qt::OtherFocusReason);
    m_lastWindowGeometry = panel.geometry();

    m_cropOverlay = std::make_unique<PinnedImageCropOverlay>(m_host.composites);
    PinnedImageCropChromeView& chrome = m_cropOverlay->chrome();
    chrome.onCropRectChanged = m_lifetime.bind([this](const QRectF& crop) {
        if (m_canvas && m_canvas->isCropRegionMode) m_canvas->setCropRect(crop);
    });
    chrome.onDragStateChanged = m_lifetime.bind([this](bool dragging) { m_cropDragging = dragging; });
    chrome.onCornerRadiusChanged = m_lifetime.bind([this](double radius) { m_cropCornerRadius = radius; });
    chrome.installEventFilter(this);
    m_cropOverlay->show(panel);
    updateCropOverlay();
    installCropHandleMonitor();

    // Finishing tears the toolbar down: it is done once the toolbar's own click has been handled.
    m_toolbar = std::make_unique<AnnotationEditToolbarPanel>(
        editorModel, m_deps.toolbar,
        [this](AnnotationAction action) {
            m_host.mainQueue->async(m_lifetime, [this, action] { finishEditing(action); });
        },
        [this] { m_host.mainQueue->async(m_lifetime, [this] { cancelEditing(); }); });
    m_toolbar->show(panel);
}

void PinnedImageInPlaceEditing::finishEditing(AnnotationAction action)
{
    if (m_canvas) m_canvas->setFocus(Qt::OtherFocusReason);
    if (!m_isEditing) return;
    const std::optional<QByteArray> png = flattenedEditPNG();
    if (m_annotateOrigin) {
        endAnnotationSession(png ? std::optional(AnnotationResult::finishedWith(*png, action))
                                 : std::nullopt);
        return;
    }
    if (!png) {
        teardownEditing();
        return;
    }
    applyEditedImage(*png);
    teardownEditing();
    switch (action) {
    case AnnotationAction::copy: copyPNG(*png); return;
    case AnnotationAction::save: savePNG(*png); return;
    // The pin already shows the result.
    case AnnotationAction::pin: return;
    }
}

void PinnedImageInPlaceEditing::cancelEditing()
{
    if (!m_isEditing) return;
    if (m_annotateOrigin) {
        endAnnotationSession(std::nullopt);
        return;
    }
    teardownEditing();
}

void PinnedImageInPlaceEditing::endAnnotationSession(std::optional<AnnotationResult> result)
{
    // Closing the window may release this object with its controller: nothing is touched after it.
    auto onResult = std::exchange(m_onResult, {});
    auto close = m_host.closeWindow;
    if (result && onResult) onResult(*result);
    if (close) close();
}

bool PinnedImageInPlaceEditing::handleEditingKey(const QKeyEvent& event)
{
    if (!m_isEditing) return false;
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Finishing replaces the canvas the key is being delivered to: it runs after the key.
    auto later = [this](std::function<void()> step) { m_host.mainQueue->async(m_lifetime, std::move(step)); };
    if (held) {
        if (held != Qt::ControlModifier) return false;
        if (event.key() == Qt::Key_S) {
            later([this] { finishEditing(AnnotationAction::save); });
            return true;
        }
        if (event.key() == Qt::Key_P) {
            later([this] { finishEditing(AnnotationAction::pin); });
            return true;
        }
        return false;
    }
    const bool editingText = m_canvas && m_canvas->isEditingText();
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (editingText) return false;
        later([this] { finishEditing(AnnotationAction::copy); });
        return true;
    case Qt::Key_Escape:
        if (m_editController && (editingText || m_editController->selectedID().has_value() ||
                                 !m_editController->coSelectedIDs().empty()))
            return false;
        later([this] { cancelEditing(); });
        return true;
    default: return false;
    }
}

void PinnedImageInPlaceEditing::windowGeometryChanged()
{
    if (!m_host.panel) return;
    const QRect now = m_host.panel->geometry();
    const QPoint moved = now.topLeft() - m_lastWindowGeometry.topLeft();
    m_lastWindowGeometry = now;
    if (!m_isEditing) return;
    // The toolbar keeps its place beside the pin: it moves with it, and a resize leaves it be.
    if (m_toolbar && !moved.isNull()) m_toolbar->panel().move(m_toolbar->panel().pos() + moved);
}

void PinnedImageInPlaceEditing::windowWillClose()
{
    if (m_ocrModeWatch) QObject::disconnect(*m_ocrModeWatch);
    m_ocrModeWatch.reset();
    m_ocrTask.reset();
    if (m_toolbar) m_toolbar->hide();
    m_toolbar.reset();
    if (m_cropOverlay) m_cropOverlay->hide();
    m_cropOverlay.reset();
    removeCropHandleMonitor();
    m_clipboardFollowed.cancel();
}

std::optional<QByteArray> PinnedImageInPlaceEditing::flattenedEditPNG() const
{
    if (!m_editController) return std::nullopt;
    const annotation::AnnotationDocument& document = m_editController->document();
    if (m_cropCornerRadius > kSquareCornerRadius && m_canvas) {
        if (const std::optional<QImage> flat = annotation::DocumentRenderer::render(document))
            return annotation::DocumentRenderer::roundedPNG(*flat,
                                                            m_cropCornerRadius / m_canvas->imageScale());
    }
    return annotation::DocumentRenderer::renderPNG(document);
}

void PinnedImageInPlaceEditing::applyEditedImage(const QByteArray& png)
{
    if (!m_host.panel) return;
    const PinnedContentPayload& old = m_host.payload();
    const PinnedImagePayload* oldImage = old.as<PinnedImagePayload>();
    if (!oldImage) return;
    QImage edited;
    if (!edited.loadFromData(png, "PNG")) return;

    PinnedImagePayload replaced;
    replaced.image = edited;
    replaced.data = png;
    replaced.pasteboardType = UTI::png;
    replaced.title = oldImage->title;
    replaced.source = PinnedImagePayload::ImageData{};
    m_host.replacePayload(PinnedContentPayload(std::move(replaced)));

    const double backing = m_host.backingScale ? std::max(m_host.backingScale(), 1e-6) : 1.0;
    const QSizeF pointSize(edited.width() / backing, edited.height() / backing);
    const double scale = m_host.session->scale();
    const QSize windowSize(roundedSide(pointSize.width() * scale), roundedSide(pointSize.height() * scale));
    // The turn and the mirrors are part of the new image now.
    m_host.session->adoptBaseSize(pointSize);
    const QRect frame = m_host.panel->geometry();
    m_host.panel->setGeometry(QRect(frame.topLeft(), windowSize));
    m_host.panel->update();
}

void PinnedImageInPlaceEditing::teardownEditing()
{
    if (!m_host.panel) return;
    removeCropHandleMonitor();
    if (m_ocrModeWatch) QObject::disconnect(*m_ocrModeWatch);
    m_ocrModeWatch.reset();
    exitEditOCRMode();
    if (m_toolbar) m_toolbar->hide();
    m_toolbar.reset();
    if (m_cropOverlay) m_cropOverlay->hide();
    m_cropOverlay.reset();
    m_cropCornerRadius = 0;
    m_cropDragging = false;
    m_isEditing = false;
    m_clipboardFollowed.cancel();
    // The pin's own view takes the canvas's place; the canvas goes before its editor.
    if (m_host.restoreContent) m_host.restoreContent();
    delete m_canvas.data();
    m_editController.reset();
}

void PinnedImageInPlaceEditing::copyPNG(const QByteArray& png)
{
    if (!m_host.pasteboard) return;
    OwnPasteboard::writeData(OwnPasteboardWrite::derived, png, UTI::png, *m_host.pasteboard, m_host.ledger);
}

void PinnedImageInPlaceEditing::savePNG(const QByteArray& png)
{
    if (!m_deps.saver) return;
    if (m_host.onWillPresentModal) m_host.onWillPresentModal();
    // The pin shows the edited picture already; a failed write is told whether or not the pin is
    // still there by then.
    m_deps.saver->save(png, [dismissed = m_host.onDidDismissModal, toast = m_host.toast,
                             texts = m_host.texts](const AnnotationFileSaver::Outcome& outcome) {
        if (dismissed) dismissed();
        if (outcome.kind != AnnotationFileSaver::Outcome::Kind::failed) return;
        qCWarning(pinEditingLog).noquote() << "the edited pin could not be saved:" << outcome.error;
        const QString key = QString::fromLatin1(kSaveFailedKey);
        if (toast) toast->show(texts ? texts->text(key) : key, kSaveFailedToastSeconds);
    });
}

bool PinnedImageInPlaceEditing::copyAllRecognizedText()
{
    if (!m_ocrText || m_ocrText->isEmpty() || !m_host.pasteboard) return false;
    OwnPasteboard::writeString(OwnPasteboardWrite::derived, *m_ocrText, *m_host.pasteboard, m_host.ledger);
    return true;
}

// ---- OCR mode

void PinnedImageInPlaceEditing::enterOCRMode()
{
    if (m_ocrOverlay || !m_canvas || !m_host.texts) return;
    m_canvas->setFocus(Qt::OtherFocusReason);
    auto* overlay = new ImageAnalysisOverlayView(*m_host.texts, m_canvas);
    overlay->setPasteboard(m_host.pasteboard, m_host.ledger);
    m_ocrOverlay = overlay;
    layoutOCROverlay();
    overlay->show();
    runEditOCRAnalysis();
}

void PinnedImageInPlaceEditing::layoutOCROverlay()
{
    if (!m_ocrOverlay || !m_canvas) return;
    m_ocrOverlay->setGeometry(m_canvas->rect());
    m_ocrOverlay->setImageRect(m_canvas->contentRect());
}

void PinnedImageInPlaceEditing::runEditOCRAnalysis()
{
    if (!m_editController || !m_ocrOverlay) return;
    m_editController->ocrState = editor::AnnotationEditorController::OCRState{
        editor::AnnotationEditorController::OCRState::Phase::running, false};
    m_ocrText.reset();
    // A newer analysis replaces the one under way.
    m_ocrTask = std::make_unique<Lifetime>();
    const ScreenshotTextRecognition* recognition = m_deps.textRecognition;
    const QImage base = m_editController->document().base;
    auto finish = [this](std::optional<ImageAnalysis> analysis, const QStringList& payloads) {
        if (!m_ocrOverlay || !m_editController) return;
        const QString merged = ScreenshotTextRecognition::mergedText(
            analysis ? ScreenshotTextRecognition::transcript(*analysis) : QString(), payloads);
        m_ocrOverlay->setAnalysis(std::move(analysis));
        m_ocrText = merged.isEmpty() ? std::nullopt : std::optional(merged);
        m_editController->ocrState = editor::AnnotationEditorController::OCRState{
            editor::AnnotationEditorController::OCRState::Phase::ready, !merged.isEmpty()};
    };
    if (!recognition) {
        finish(std::nullopt, {});
        return;
    }
    const Lifetime& task = *m_ocrTask;
    recognition->analysis(
        base, task, [this, recognition, base, finish](std::optional<ImageAnalysis> analysis) {
            if (!m_ocrTask) return;
            recognition->qrPayloads(
                base, *m_ocrTask,
                [finish, analysis = std::move(analysis)](const QStringList& payloads) mutable {
                    finish(std::move(analysis), payloads);
                });
        });
}

void PinnedImageInPlaceEditing::exitEditOCRMode()
{
    if (!m_ocrOverlay) return;
    m_ocrTask.reset();
    delete m_ocrOverlay.data();
    m_ocrText.reset();
    if (m_editController) m_editController->ocrState = editor::AnnotationEditorController::OCRState{};
    if (m_canvas) m_canvas->setFocus(Qt::OtherFocusReason);
}

// ---- crop overlay

void PinnedImageInPlaceEditing::updateCropOverlay()
{
    if (!m_cropOverlay || !m_canvas) return;
    if (const auto geometry = m_canvas->cropChromeGeometry())
        m_cropOverlay->update(geometry->imageRect, geometry->cropRect);
}

void PinnedImageInPlaceEditing::installCropHandleMonitor()
{
    if (m_cropHandleMonitor) return;
    // Motion over the canvas and the overlay is seen through the event filter; elsewhere (the
    // overlay's margin outside the pin) only where the desktop reports motion anywhere.
    m_cropHandleMonitor = true;
    if (m_host.pointerWatch)
        if (auto watch = m_host.pointerWatch->watchPointerMotion(
                m_lifetime.bind([this] { updateCropHandleTracking(); })))
            m_globalCropHandleMonitor = std::move(*watch);
}

void PinnedImageInPlaceEditing::removeCropHandleMonitor()
{
    m_cropHandleMonitor = false;
    m_globalCropHandleMonitor.reset();
    m_cropDragging = false;
}

void PinnedImageInPlaceEditing::updateCropHandleTracking()
{
    if (!m_isEditing || m_cropDragging || !m_cropOverlay || !m_host.cursor) return;
    const QPointF pointer = m_host.cursor();
    PinnedImageCropChromeView& chrome = m_cropOverlay->chrome();
    if (const auto handle = m_cropOverlay->handle(pointer)) {
        m_cropOverlay->setHandleInteractive(true);
        m_cropOverlay->setHoverHandle(handle);
        m_cropOverlay->setRadiusHovered(false);
        chrome.setCursor(RegionSelectionChrome::cursorShape(*handle));
        return;
    }
    if (m_cropOverlay->isRadiusGrip(pointer)) {
        m_cropOverlay->setHandleInteractive(true);
        m_cropOverlay->setHoverHandle(std::nullopt);
        m_cropOverlay->setRadiusHovered(true);
        chrome.setCursor(widgets::CanvasCursors().cornerRadiusCursor());
        return;
    }
    // Clicks fall through to the canvas again.
    m_cropOverlay->setHandleInteractive(false);
    m_cropOverlay->setHoverHandle(std::nullopt);
    m_cropOverlay->setRadiusHovered(false);
    chrome.unsetCursor();
}

bool PinnedImageInPlaceEditing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter:
        if (watched == m_canvas.data() || (m_cropOverlay && watched == &m_cropOverlay->chrome()))
            updateCropHandleTracking();
        break;
    case QEvent::Resize:
        if (watched == m_canvas.data()) {
            updateCropOverlay();
            layoutOCROverlay();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tulvo
