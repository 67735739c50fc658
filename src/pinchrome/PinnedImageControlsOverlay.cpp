#include "pinchrome/PinnedImageControlsOverlay.h"

#include "pin/PinnedImagePlacement.h"
#include "pinchrome/PinnedImageChromeLayout.h"
#include "pinsession/PinnedImageSessionController.h"

namespace tulvo {

PinnedImageControlsOverlay::PinnedImageControlsOverlay(PinnedImageControlsOverlayDeps deps,
                                                       PinnedImageSessionController& sessionController,
                                                       MediaPlayback* videoPlayback,
                                                       bool showsImageTransforms, bool showsTextFontSize,
                                                       bool showsBrowseToggle,
                                                       PinnedImageControlsActions actions)
    : m_deps(deps)
{
    const Localizer& texts = *m_deps.texts;
    const bool composites = m_deps.composites;

    QWidget* left = nullptr;
    if (videoPlayback) {
        left = new PinnedVideoControlsView(*videoPlayback, texts);
    } else if (showsImageTransforms) {
        left = new PinnedImageTransformControlsView(sessionController, texts, actions.onRotate,
                                                    actions.onToggleImageTextSelection,
                                                    m_deps.supportsImageTextSelection);
    } else if (showsTextFontSize) {
        left = new PinnedTextEditView(sessionController, texts, actions.onToggleTextEditing);
    } else if (showsBrowseToggle && actions.onToggleBrowsing) {
        left = new PinnedBrowseToggleView(sessionController, texts, actions.onToggleBrowsing);
    }
    if (left) m_rotateChrome = std::make_unique<PinnedImageChromePanel>(left, composites);

    // A clear widget: the strip catches presses between the panels and draws nothing.
    m_dragStripChrome = std::make_unique<PinnedImageChromePanel>(new QWidget, composites);

    if (showsTextFontSize)
        m_fontSizeChrome = std::make_unique<PinnedImageChromePanel>(
            new PinnedTextCenterControlView(sessionController, texts), composites);
    else
        m_opacityChrome = std::make_unique<PinnedImageChromePanel>(
            new PinnedImageOpacityControlView(sessionController, texts), composites);

    QWidget* fontSizeToggle = nullptr;
    if (showsTextFontSize && actions.onToggleFontSizeSlider)
        fontSizeToggle =
            new PinnedFontSizeToggleButton(sessionController, texts, actions.onToggleFontSizeSlider);
    m_actionsChrome = std::make_unique<PinnedImageChromePanel>(
        new PinnedImageActionsView(texts, actions.onCopy, actions.onClose, actions.onEdit, fontSizeToggle),
        composites);

    if (m_rotateChrome) wire(*m_rotateChrome, &PinnedImageControlsOverlay::m_rotateHovered);
    if (m_opacityChrome) wire(*m_opacityChrome, &PinnedImageControlsOverlay::m_opacityHovered);
    if (m_fontSizeChrome) wire(*m_fontSizeChrome, &PinnedImageControlsOverlay::m_opacityHovered);
    wire(*m_actionsChrome, &PinnedImageControlsOverlay::m_actionsHovered);
    wire(*m_dragStripChrome, &PinnedImageControlsOverlay::m_stripHovered);
}

PinnedImageControlsOverlay::~PinnedImageControlsOverlay() = default;

void PinnedImageControlsOverlay::wire(PinnedImageChromePanel& panel,
                                      bool PinnedImageControlsOverlay::*hovered)
{
    panel.setOnHoverChanged(m_lifetime.bind([this, hovered](bool isHovered) {
        this->*hovered = isHovered;
        notifyPresence();
    }));
    panel.setOnPointerMoved(m_lifetime.bind([this] {
        // The pin window moved under a chrome drag: the panels follow it.
        if (m_isDragging && m_parent) reposition(QRectF(m_parent->geometry()));
        if (onPointerMoved) onPointerMoved();
    }));
    panel.setOnDragStateChanged(m_lifetime.bind([this](bool dragging) {
        m_isDragging = dragging;
        if (onDragStateChanged) onDragStateChanged(dragging);
    }));
}

void PinnedImageControlsOverlay::notifyPresence()
{
    const bool present = isPointerOverChrome();
    if (onPointerPresenceChanged) onPointerPresenceChanged(present);
    if (present && onPointerMoved) onPointerMoved();
}

PinnedImageChromePanel* PinnedImageControlsOverlay::middleChrome() const
{
    return m_opacityChrome ? m_opacityChrome.get() : m_fontSizeChrome.get();
}

std::vector<PinnedImageChromePanel*> PinnedImageControlsOverlay::panelsInStackingOrder() const
{
    std::vector<PinnedImageChromePanel*> panels;
    // Without compositing the clear strip would show black: it stays off the screen.
    if (m_deps.composites) panels.push_back(m_dragStripChrome.get());
    if (m_rotateChrome) panels.push_back(m_rotateChrome.get());
    panels.push_back(middleChrome());
    panels.push_back(m_actionsChrome.get());
    return panels;
}

void PinnedImageControlsOverlay::layoutChrome(const QRectF& frame)
{
    const auto sizeOf = [](const PinnedImageChromePanel* panel) {
        return panel ? panel->fittingSize() : QSizeF(0, 0);
    };
    PinnedImageChromePanel* middle = middleChrome();
    const PinnedImageChromeLayout::Frames frames = PinnedImageChromeLayout::frames(
        frame, sizeOf(m_rotateChrome.get()), sizeOf(middle), sizeOf(m_actionsChrome.get()), true);
    if (m_rotateChrome) m_rotateChrome->setFrame(frames.leading);
    middle->setFrame(frames.center);
    m_actionsChrome->setFrame(frames.trailing);

    // The strip fills the row, gaps included.
    QRectF strip = middle->frame().united(m_actionsChrome->frame());
    if (m_rotateChrome) strip = strip.united(m_rotateChrome->frame());
    m_dragStripChrome->setFrame(strip);
}

void PinnedImageControlsOverlay::show(const QRectF& frame, QWidget* parent)
{
    m_parent = parent;
    layoutChrome(frame);
    for (PinnedImageChromePanel* panel : panelsInStackingOrder())
        panel->show(parent);
    m_isVisible = true;
}

void PinnedImageControlsOverlay::reveal(double alpha, const QRectF& frame, QWidget* parent)
{
    m_parent = parent;
    layoutChrome(frame);
    for (PinnedImageChromePanel* panel : panelsInStackingOrder())
        panel->setRevealAlpha(alpha, parent);
    m_isVisible = alpha > PinnedImageChromePanel::hiddenAlpha;
}

void PinnedImageControlsOverlay::reposition(const QRectF& frame)
{
    if (m_isVisible) layoutChrome(frame);
}

QRectF PinnedImageControlsOverlay::interactionFrame(const QRectF& frame) const
{
    // Only what the pointer can be over now: a hidden panel keeps its last frame, and one never laid
    // out still stands at its creation rectangle in the screen's corner.
    std::vector<QRectF> shown;
    for (const PinnedImageChromePanel* panel :
         {m_rotateChrome.get(), middleChrome(), m_actionsChrome.get()}) {
        if (panel && panel->isLaidOut() && panel->isAttached()) shown.push_back(panel->frame());
    }
    return PinnedImageHoverRegion::interactionFrame(frame, shown);
}

void PinnedImageControlsOverlay::hide()
{
    m_dragStripChrome->hide();
    if (m_rotateChrome) m_rotateChrome->hide();
    middleChrome()->hide();
    m_actionsChrome->hide();
    m_isVisible = false;
    m_rotateHovered = m_opacityHovered = m_actionsHovered = m_stripHovered = false;
    m_isDragging = false;
}

} // namespace tulvo
