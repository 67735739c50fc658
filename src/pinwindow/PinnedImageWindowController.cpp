#include "pinwindow/PinnedImageWindowController.h"

#include "annotation/AnnotationFileSaver.h"
#include "core/BackgroundExecutor.h"
#include "core/ToastShowing.h"
#include "livetext/LiveTextSelectionCopy.h"
#include "localization/Localizer.h"
#include "ocr/TextRecognizing.h"
#include "pasteboard/OwnPasteboard.h"
#include "pin/PinnedStickerAppearance.h"
#include "pin/PinSettings.h"
#include "pinchrome/PinnedImageControlsOverlay.h"
#include "pinchrome/PinnedImageZoomHUDWindow.h"
#include "pinchrome/PinnedInteractiveContainerView.h"
#include "pincolor/PinnedColorStickerMetrics.h"
#include "pincolor/PinnedColorView.h"
#include "pinfile/PinnedAudioView.h"
#include "pinfile/PinnedDocumentStickerMetrics.h"
#include "pinfile/PinnedFileView.h"
#include "pinimage/PinnedContentSaver.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinimage/PinnedImageView.h"
#include "pinimage/PinnedVideoView.h"
#include "pinlink/PinnedLinkContentView.h"
#include "pinpdf/PinnedPdfStickerMetrics.h"
#include "pinpdf/PinnedPdfView.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pintext/PinnedCodeHighlightProvider.h"
#include "pintext/PinnedTextStickerMetrics.h"
#include "pintext/PinnedTextView.h"
#include "pinwindow/PinnedImageInPlaceEditing.h"
#include "pinwindow/PinnedImagePanel.h"
#include "pinwindow/PinnedImageTranslating.h"
#include "pinwindow/PinnedWindowLevels.h"
#include "platform/PinRevealInputWatching.h"
#include "ui/DesktopCompositing.h"
#include "ui/MediaPlayback.h"
#include "ui/PinnedStickerMagnifyEventRouter.h"

#include <QBuffer>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace tulvo {

namespace {

// The visible frame used for every size rule when there is no screen at all.
const QRectF kNoScreenVisibleFrame(0, 0, 960, 640);
// A link pin opens at this size (centred, within the screen).
const QSizeF kLinkStickerSize(560, 720);
// Nearly invisible chrome is taken off.
constexpr double kHiddenChromeAlpha = 0.001;
constexpr double kControlsHideDelaySeconds = 1.0;
// How long the message of a failed save stays.
constexpr double kSaveFailedToastSeconds = 2.4;
const QString kSaveFailedKey = QStringLiteral("sticker.saveFailed");

// The file of a pin shown as a card (a file, an audio file or a document), and the size it opens at.
std::optional<QString> fileCardPath(const PinnedContentPayload& payload)
{
    if (const auto* file = payload.as<PinnedFilePayload>()) return file->path;
    if (const auto* audio = payload.as<PinnedAudioPayload>()) return audio->path;
    if (const auto* document = payload.as<PinnedDocumentPayload>()) return document->path;
    return std::nullopt;
}

std::optional<QSizeF> fileCardInitialSize(const PinnedContentPayload& payload)
{
    if (payload.as<PinnedFilePayload>()) return PinnedFileStickerMetrics::kInitialSize;
    if (payload.as<PinnedAudioPayload>()) return PinnedAudioStickerMetrics::kInitialSize;
    if (const auto* document = payload.as<PinnedDocumentPayload>())
        return PinnedDocumentStickerMetrics::initialSizeForPath(document->path);
    return std::nullopt;
}

QRect rounded(const QRectF& frame)
{
    return QRect(static_cast<int>(std::round(frame.x())), static_cast<int>(std::round(frame.y())),
                 static_cast<int>(std::round(frame.width())), static_cast<int>(std::round(frame.height())));
}

QRectF frameOf(const QWidget& window)
{
    return QRectF(window.geometry());
}

// The content of a PDF, link or document pin: its browse container at the pin's opacity, and over it
// the outline that marks a fully transparent pin while it is revealed (its content is hidden then).
class InteractiveContentHost final : public QWidget {
public:
    InteractiveContentHost(PinnedInteractiveContainerView& container, PinnedImageSessionController& session)
        : m_container(container), m_session(session)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        m_container.setParent(this);
        m_outline = new Outline(*this);
        using Session = PinnedImageSessionController;
        connect(&session, &Session::opacityChanged, this, [this] { sync(); });
        connect(&session, &Session::isCommandRevealingTransparentStickerChanged, this, [this] { sync(); });
        sync();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_container.setGeometry(rect());
        m_outline->setGeometry(rect());
        m_outline->raise();
    }

private:
    class Outline final : public QWidget {
    public:
        explicit Outline(QWidget& parent) : QWidget(&parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_TranslucentBackground);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            namespace Look = PinnedStickerTransparentRevealAppearance;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor accent = palette().color(QPalette::Highlight);
            accent.setAlphaF(float(Look::kBorderOpacity));
            painter.setPen(QPen(accent, Look::kBorderWidth));
            painter.setBrush(Qt::NoBrush);
            const double half = Look::kBorderWidth / 2;
            painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Look::kCornerRadius,
                                    Look::kCornerRadius);
        }
    };

    void sync()
    {
        const double opacity = m_session.opacity();
        const bool revealing = m_session.isCommandRevealingTransparentSticker();
        m_container.setContentHidden(PinnedStickerTransparentRevealPolicy::hidesContent(opacity, revealing));
        m_outline->setVisible(
            PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(opacity, revealing));
        const double shown = PinnedStickerTransparentRevealPolicy::hostViewOpacity(opacity, revealing);
        // An effect redraws the container off screen: it is there only while the pin is faded.
        if (shown >= 1) {
            m_container.setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_container.graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(&m_container);
            m_container.setGraphicsEffect(effect);
        }
        effect->setOpacity(shown);
    }

    PinnedInteractiveContainerView& m_container;
    PinnedImageSessionController& m_session;
    Outline* m_outline;
};

} // namespace

// The pin window as the session state and the manager drive it. It outlives nothing: once the
// window is closed or the controller is gone it answers as a window that is not there.
class PinnedImageWindowController::Handle final : public PinWindowHandle {
public:
    explicit Handle(PinnedImageWindowController& owner) : m_owner(&owner), m_panel(owner.m_panel.get()) {}

    void detach()
    {
        m_owner = nullptr;
        if (m_animation) m_animation->stop();
    }

    QRectF frame() const override { return m_panel ? frameOf(*m_panel) : QRectF(); }

    void setFrame(const QRectF& frame, PinnedStickerScaleAnimation animation,
                  std::function<void()> completion) override
    {
        if (!m_panel) return;
        // A newer frame wins over one still on its way; the older one's waiter is told it is over.
        if (m_animation) {
            auto superseded = std::exchange(m_pendingCompletion, {});
            m_animation->stop();
            delete m_animation;
            if (superseded) superseded();
        }
        const double seconds = duration(animation);
        if (seconds <= 0) {
            m_panel->setGeometry(rounded(frame));
            if (completion) completion();
            return;
        }
        m_pendingCompletion = std::move(completion);
        auto* running = new QVariantAnimation(m_panel);
        m_animation = running;
        running->setDuration(static_cast<int>(std::round(seconds * 1000)));
        running->setEasingCurve(QEasingCurve::OutCubic);
        running->setStartValue(frameOf(*m_panel));
        running->setEndValue(frame);
        QObject::connect(running, &QVariantAnimation::valueChanged, m_panel,
                         [panel = m_panel](const QVariant& value) {
                             if (panel) panel->setGeometry(rounded(value.toRectF()));
                         });
        QObject::connect(running, &QVariantAnimation::finished, m_panel, [this, running, frame] {
            if (m_panel) m_panel->setGeometry(rounded(frame));
            running->deleteLater();
            if (auto done = std::exchange(m_pendingCompletion, {})) done();
        });
        running->start();
    }

    qreal backingScaleFactor() const override
    {
        if (const auto screen = screenOf()) return screen->backingScale;
        return m_panel ? m_panel->devicePixelRatioF() : 1.0;
    }

    std::optional<QRectF> currentScreenFrame() const override
    {
        if (const auto screen = screenOf()) return screen->bounds.frame;
        return std::nullopt;
    }

    std::vector<PinnedStickerScreenBounds> screens() const override
    {
        std::vector<PinnedStickerScreenBounds> bounds;
        if (m_owner)
            for (const PinnedScreen& screen : m_owner->screens())
                bounds.push_back(screen.bounds);
        return bounds;
    }

    QPointF cursorPosition() const override { return m_owner ? m_owner->cursor() : QCursor::pos(); }
    bool isVisible() const override { return m_panel && m_panel->isVisible(); }

    void orderOut() override
    {
        if (m_panel) m_panel->hide();
    }

    void orderFrontRegardless() override
    {
        if (!m_panel || !m_owner) return;
        m_panel->show();
        m_owner->m_deps.levels->bringToFront(m_panel);
    }

    void setLevel(int level) override
    {
        if (m_panel && m_owner) m_owner->m_deps.levels->setLevel(m_panel, level);
    }

    int level() const override
    {
        if (!m_panel || !m_owner) return pinnedStickerWindowLevel;
        return m_owner->m_deps.levels->level(m_panel).value_or(pinnedStickerWindowLevel);
    }

    void suppressPassiveKeyRestoration() override
    {
        if (m_panel) m_panel->keyFocusGate().suppressPassiveKeyRestoration();
    }

    void close() override
    {
        if (m_panel) m_panel->close();
    }

private:
    // The screen that holds the middle of the window, if any.
    std::optional<PinnedScreen> screenOf() const
    {
        if (!m_panel || !m_owner) return std::nullopt;
        const QPointF middle = frameOf(*m_panel).center();
        for (const PinnedScreen& screen : m_owner->screens())
            if (screen.bounds.frame.contains(middle)) return screen;
        return std::nullopt;
    }

    PinnedImageWindowController* m_owner;
    QPointer<PinnedImagePanel> m_panel;
    QPointer<QVariantAnimation> m_animation;
    std::function<void()> m_pendingCompletion;
};

std::optional<PinnedScreen>
PinnedImageWindowController::targetScreen(const std::vector<PinnedScreen>& screens, QPointF pointer,
                                          std::optional<QRectF> sourceWindowFrame)
{
    for (const PinnedScreen& screen : screens)
        if (screen.bounds.frame.contains(pointer)) return screen;
    if (sourceWindowFrame)
        for (const PinnedScreen& screen : screens)
            if (screen.bounds.frame.contains(sourceWindowFrame->center())) return screen;
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

PinnedImageWindowController::InitialLayout
PinnedImageWindowController::imageLayout(QSizeF imageSize, std::optional<QSizeF> displaySize,
                                         const std::optional<PinnedScreen>& screen)
{
    const QSizeF original =
        displaySize ? *displaySize
                    : PinnedImageReferenceSize::inPoints(imageSize, screen ? screen->backingScale : 1.0);
    const QRectF visible = screen ? screen->bounds.visibleFrame : kNoScreenVisibleFrame;
    const PinnedImageInitialLayout fitted = PinnedImageInitialLayout::fit(original, visible);
    return {fitted.frame, original, fitted.scale};
}

QRectF PinnedImageWindowController::centeredInitialFrame(QSizeF size,
                                                         const std::optional<PinnedScreen>& screen)
{
    const QRectF visible = screen ? screen->bounds.visibleFrame : kNoScreenVisibleFrame;
    // Each side on its own: the proportions give way on a small screen.
    const QSizeF clamped(std::min(size.width(), 0.9 * visible.width()),
                         std::min(size.height(), 0.9 * visible.height()));
    return {QPointF(std::round(visible.center().x() - clamped.width() / 2),
                    std::round(visible.center().y() - clamped.height() / 2)),
            clamped};
}

PinnedImageWindowController::PinnedImageWindowController(const PinnedContentPayload& payload,
                                                         std::optional<QRectF> sourceWindowFrame,
                                                         std::optional<QRectF> preferredFrame,
                                                         PinnedImageWindowCallbacks callbacks,
                                                         const PinnedImageWindowDeps& deps)
    : m_payload(payload), m_callbacks(std::move(callbacks)), m_deps(deps),
      m_showsShadow(deps.settings->showsShadow)
{
    const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>();
    const PinnedTextPayload* text = m_payload.as<PinnedTextPayload>();
    const PinnedColorPayload* colors = m_payload.as<PinnedColorPayload>();
    const PinnedPDFPayload* pdf = m_payload.as<PinnedPDFPayload>();
    const PinnedLinkPayload* link = m_payload.as<PinnedLinkPayload>();
    const bool stillImage = image && !image->videoPath;
    const std::optional<PinnedScreen> screen = targetScreen(screens(), cursor(), sourceWindowFrame);

    // The kinds without a view here get a window that is never shown (see show()).
    InitialLayout layout{QRectF(QPointF(0, 0), m_payload.minimumStickerSize()),
                         m_payload.minimumStickerSize(), 1};
    if (image) layout = imageLayout(QSizeF(image->image.size()), image->displayPointSize, screen);
    if (text) {
        const QRectF textFrame = PinnedTextStickerMetrics::initialFrame(
            text->text, text->isCode, screen ? screen->bounds.visibleFrame : kNoScreenVisibleFrame);
        layout = {textFrame, textFrame.size(), 1};
    }
    if (colors) {
        const QRectF centred =
            centeredInitialFrame(PinnedColorStickerMetrics::initialSize(int(colors->colors.size())), screen);
        layout = {centred, centred.size(), 1};
    }
    if (pdf) {
        const QRectF centred =
            centeredInitialFrame(PinnedPdfStickerMetrics::initialSize(
                                     PinnedPdfStickerMetrics::firstPageSize(pdf->path, m_deps.fileAccess),
                                     screen ? screen->bounds.visibleFrame : kNoScreenVisibleFrame),
                                 screen);
        layout = {centred, centred.size(), 1};
    }
    if (link) {
        const QRectF centred = centeredInitialFrame(kLinkStickerSize, screen);
        layout = {centred, centred.size(), 1};
    }
    if (const std::optional<QSizeF> cardSize = fileCardInitialSize(m_payload)) {
        const QRectF centred = centeredInitialFrame(*cardSize, screen);
        layout = {centred, centred.size(), 1};
    }
    QRectF frame = layout.frame;
    if (preferredFrame) frame.moveTopLeft(preferredFrame->topLeft());

    auto zoomHUD = std::make_unique<PinnedImageZoomHUDWindow>(m_deps.mainQueue);
    PinnedImageZoomHUDWindow& zoomHUDWindow = *zoomHUD;
    m_session =
        std::make_unique<PinnedImageSessionController>(layout.initialSize, layout.scale, std::move(zoomHUD));
    m_session->setMinimumResizeSize(m_payload.minimumStickerSize());
    m_session->setSupportsViewportZoom(stillImage && !PinnedImageFrameCount::isMultiFrame(image->data));
    m_session->setImageGeometry(image != nullptr);
    if (text) m_session->setInitialText(text->text, text->isCode);

    m_panel = std::make_unique<PinnedImagePanel>(composites());
    m_panel->setWindowTitle(m_payload.title());
    m_panel->setGeometry(rounded(frame));
    zoomHUDWindow.follow(m_panel.get());
    m_handle = std::make_shared<Handle>(*this);
    m_session->setWindow(m_handle);

    // A video pin's player, made before the chrome so its transport controls follow it.
    PinnedVideoView::Problem videoProblem = PinnedVideoView::Problem::none;
    if (image && image->videoPath) {
        PinnedVideoView::Playback video =
            PinnedVideoView::makePlayback(*image->videoPath, m_deps.players, m_deps.fileAccess);
        m_videoPlayback = std::move(video.playback);
        videoProblem = video.problem;
    }

    PinnedImageControlsActions actions;
    actions.onCopy = m_lifetime.bind([this] { copy(); });
    actions.onClose = m_lifetime.bind([this] { close(); });
    if (stillImage && m_deps.editing) actions.onEdit = m_lifetime.bind([this] { beginEditing(); });
    actions.onRotate = m_lifetime.bind([this] { m_session->rotate90DegreesClockwise(); });
    actions.onToggleTextEditing = m_lifetime.bind([this] { m_session->toggleTextEditing(); });
    actions.onToggleImageTextSelection = m_lifetime.bind([this] { m_session->toggleImageTextSelection(); });
    actions.onToggleBrowsing =
        m_lifetime.bind([this] { m_session->setBrowsingContent(!m_session->isBrowsingContent()); });
    actions.onToggleFontSizeSlider = m_lifetime.bind([this] {
        m_session->setShowsFontSizeSlider(!m_session->showsFontSizeSlider());
        m_deps.mainQueue->async(m_lifetime, [this] { repositionControlsIfNeeded(); });
    });
    // A document shows as its file card here, which has nothing to browse.
    const bool browsable = m_payload.as<PinnedPDFPayload>() || m_payload.as<PinnedLinkPayload>();
    m_overlay = std::make_unique<PinnedImageControlsOverlay>(
        PinnedImageControlsOverlayDeps{m_deps.texts, m_deps.supportsImageTextSelection, composites()},
        *m_session, m_videoPlayback.get(), m_payload.allowsImageTransforms(),
        m_payload.as<PinnedTextPayload>() != nullptr, browsable, std::move(actions));
    m_overlay->onPointerMoved = m_lifetime.bind([this] { updateChromeReveal(1); });
    m_overlay->onDragStateChanged = m_lifetime.bind([this](bool active) {
        m_chromeDragActive = active;
        if (!active) hideTransientUIIfPointerOutside();
    });
    m_overlay->onPointerPresenceChanged = m_lifetime.bind([this](bool inside) {
        m_pointerOnControls = inside;
        updateControlReveal(controlHeld());
        if (inside)
            updateChromeReveal(1);
        else
            hideTransientUIIfPointerOutside();
    });
    m_deps.levels->add(m_panel.get(), pinnedStickerWindowLevel, [this, hud = &zoomHUDWindow] {
        PinnedImageControlsOverlay& overlay = *m_overlay;
        std::vector<QWidget*> companions;
        for (PinnedImageChromePanel* chrome :
             {&overlay.dragStripChrome(), overlay.rotateChrome(), overlay.opacityChrome(),
              overlay.fontSizeChrome(), &overlay.actionsChrome()})
            if (chrome) companions.push_back(&chrome->panel());
        if (m_editing)
            for (QWidget* editingWindow : m_editing->companions())
                companions.push_back(editingWindow);
        // The zoom display stands above its pin's chrome.
        companions.push_back(&hud->panel());
        return companions;
    });

    m_session->onFrameDidChange = m_lifetime.bind([this] { repositionControlsIfNeeded(); });
    m_session->onTransformAnimationWillStart = m_lifetime.bind([this] {
        cancelControlsHide();
        m_session->zoomHUD().hide();
        m_overlay->hide();
    });
    m_session->onTransformAnimationDidFinish = m_lifetime.bind([this] { scheduleControlsHide(); });
    m_session->onOpacityDidChange = m_lifetime.bind([this](double opacity) {
        syncTransparentRevealState(opacity);
        updateMouseEventPassthrough(opacity);
        if (m_videoPlayback)
            m_videoPlayback->setContentVisible(!PinnedStickerOpacityRange::isFullyTransparent(opacity));
    });

    const double defaultOpacity = m_deps.settings->defaultOpacity();
    if (defaultOpacity < 1) m_session->setOpacity(defaultOpacity);

    if (image) {
        m_panel->setContent(makeImageView(*image, videoProblem));
        m_hasContent = true;
    } else if (text) {
        PinnedTextView::Callbacks textCallbacks;
        textCallbacks.onHoverChanged = m_lifetime.bind([this](bool inside) {
            if (!inside) hideTransientUIIfPointerOutside();
        });
        textCallbacks.onPointerMoved = m_lifetime.bind([this] { revealControlsTransiently(); });
        textCallbacks.onRightClick = m_lifetime.bind([this](QPoint global) { showContextMenu(global); });
        std::shared_ptr<PinnedCodeHighlightProvider> codeHighlight;
        if (m_deps.executor)
            codeHighlight = std::make_shared<PinnedCodeHighlightProvider>(*m_deps.executor, m_deps.mainQueue);
        m_panel->setContent(new PinnedTextView(
            *m_session, {*m_deps.texts, m_deps.mainQueue, m_deps.appearance, std::move(codeHighlight)},
            std::move(textCallbacks)));
        m_hasContent = true;
    } else if (colors) {
        PinnedColorView::Callbacks viewCallbacks;
        viewCallbacks.onHoverChanged = m_lifetime.bind([this](bool inside) {
            if (!inside) hideTransientUIIfPointerOutside();
        });
        viewCallbacks.onPointerMoved = m_lifetime.bind([this] { revealControlsTransiently(); });
        viewCallbacks.onRightClick = m_lifetime.bind([this](QPoint global) { showContextMenu(global); });
        m_panel->setContent(new PinnedColorView(
            *colors, *m_session,
            PinnedColorViewServices{*m_deps.texts, *m_deps.mainQueue, *m_deps.pasteboard, *m_deps.ledger},
            std::move(viewCallbacks)));
        m_hasContent = true;
    } else if (pdf && m_deps.executor) {
        PinnedInteractiveContainerView& container = hostInteractiveContent(
            new PinnedPdfView(pdf->path, {*m_deps.executor, m_deps.mainQueue, *m_deps.texts,
                                          m_deps.fileAccess, m_deps.appearance}));
        container.setToolTip(m_deps.texts->text(QStringLiteral("sticker.hint.pdf")));
    } else if (link && m_deps.links) {
        PinnedInteractiveContainerView& container =
            hostInteractiveContent(new PinnedLinkContentView(*link, *m_deps.links, *m_deps.mainQueue));
        container.setToolTip(m_deps.texts->text(QStringLiteral("sticker.hint.link")));
    } else if (const std::optional<QString> cardPath = fileCardPath(m_payload);
               cardPath && m_deps.fileAccess) {
        PinnedFileCardCallbacks cardCallbacks;
        cardCallbacks.onHoverChanged = m_lifetime.bind([this](bool inside) {
            if (!inside) hideTransientUIIfPointerOutside();
        });
        cardCallbacks.onPointerMoved = m_lifetime.bind([this] { revealControlsTransiently(); });
        cardCallbacks.onRightClick = m_lifetime.bind([this](QPoint global) { showContextMenu(global); });
        const PinnedFileCardServices cardServices{*m_deps.texts,      m_deps.mainQueue, m_deps.executor,
                                                  *m_deps.fileAccess, m_deps.files,     m_deps.appearance,
                                                  m_deps.players};
        if (m_payload.as<PinnedAudioPayload>())
            m_panel->setContent(
                new PinnedAudioView(*cardPath, *m_session, cardServices, std::move(cardCallbacks)));
        else
            m_panel->setContent(
                new PinnedFileView(*cardPath, *m_session, cardServices, std::move(cardCallbacks)));
        // A document shows as its file card here: the desktop offers no previewer of every format.
        m_hasContent = true;
    }
    if (stillImage && m_deps.editing) {
        PinnedImageInPlaceEditing::Host host;
        host.panel = m_panel.get();
        host.session = m_session.get();
        host.payload = [this]() -> const PinnedContentPayload& { return m_payload; };
        host.image = [this] { return m_picture ? m_picture->image() : QImage(); };
        host.replacePayload = [this](const PinnedContentPayload& payload) { m_payload = payload; };
        host.backingScale = [this] { return m_handle->backingScaleFactor(); };
        host.hideChrome = [this] {
            hideChrome();
            m_session->zoomHUD().hide();
        };
        host.restoreContent = [this] { restoreContentAfterEditing(); };
        host.closeWindow = [this] { close(); };
        host.cursor = [this] { return cursor(); };
        host.onWillPresentModal = m_callbacks.onWillPresentModal;
        host.onDidDismissModal = m_callbacks.onDidDismissModal;
        host.texts = m_deps.texts;
        host.toast = m_deps.toast;
        host.mainQueue = m_deps.mainQueue;
        host.pasteboard = m_deps.pasteboard;
        host.ledger = m_deps.ledger;
        host.composites = composites();
        host.pointerWatch = m_deps.revealInput;
        m_editing = std::make_unique<PinnedImageInPlaceEditing>(std::move(host), *m_deps.editing);
    }

    m_panel->onUserPress = [this] { m_deps.levels->bringToFront(m_panel.get()); };
    m_panel->onKeyPressed = [this](QKeyEvent& event) { return handleKey(event); };
    m_panel->onWheel = [this](QWheelEvent& event) { return handleWheel(event); };
    m_panel->onGeometryChanged = [this] {
        repositionControlsIfNeeded();
        if (m_editing) m_editing->windowGeometryChanged();
    };
    m_panel->onResignedKey = [this] { resignedKey(); };
    m_panel->onWillClose = [this] { windowWillClose(); };

    updateMouseEventPassthrough(m_session->opacity());
    syncTransparentRevealState(m_session->opacity());
}

PinnedImageWindowController::~PinnedImageWindowController()
{
    if (m_deps.magnifyRouter) m_deps.magnifyRouter->unregisterOwner(m_panel.get());
    m_panel->onUserPress = {};
    m_panel->onKeyPressed = {};
    m_panel->onWheel = {};
    m_panel->onGeometryChanged = {};
    m_panel->onResignedKey = {};
    m_panel->onWillClose = {};
    m_lifetime.end();
    m_editing.reset();
    m_controlWatch.reset();
    m_pointerHoverWatch.reset();
    cancelControlsHide();
    m_handle->detach();
    m_overlay->hide();
    m_deps.levels->remove(m_panel.get());
    m_session->setWindow({});
}

std::shared_ptr<PinWindowHandle> PinnedImageWindowController::window() const
{
    if (m_closed) return nullptr;
    return m_handle;
}

bool PinnedImageWindowController::hasContentView() const
{
    return m_hasContent;
}

QPointF PinnedImageWindowController::cursor() const
{
    return m_deps.cursorPosition ? m_deps.cursorPosition() : QPointF(QCursor::pos());
}

std::vector<PinnedScreen> PinnedImageWindowController::screens() const
{
    if (m_deps.screens) return m_deps.screens();
    std::vector<PinnedScreen> attached;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        const PinnedScreen entry{{QRectF(screen->geometry()), QRectF(screen->availableGeometry())},
                                 screen->devicePixelRatio()};
        if (screen == primary)
            attached.insert(attached.begin(), entry);
        else
            attached.push_back(entry);
    }
    return attached;
}

bool PinnedImageWindowController::controlHeld() const
{
    if (m_deps.isControlHeld) return m_deps.isControlHeld();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool PinnedImageWindowController::composites() const
{
    return m_deps.compositing && m_deps.compositing->desktopComposites();
}

void PinnedImageWindowController::show(bool allowsInitialKey)
{
    if (m_closed) return;
    if (!m_hasContent) {
        // Nothing here can show this kind: the pin closes at once and its manager is told.
        close();
        return;
    }
    if (!allowsInitialKey) m_panel->keyFocusGate().suppressPassiveKeyRestoration();
    m_panel->show();
    m_deps.levels->bringToFront(m_panel.get());
    setVideoWindowVisible(true);
    if (allowsInitialKey) m_panel->activateIfAllowed();
    m_session->resolveAnimationHost = {};
    installMagnifyMonitor();
    if (!m_controlWatch && m_deps.revealInput)
        if (auto watch = m_deps.revealInput->watchControlKey(
                m_lifetime.bind([this](bool held) { updateControlReveal(held); })))
            m_controlWatch = std::move(*watch);
}

void PinnedImageWindowController::hideChrome()
{
    cancelControlsHide();
    m_overlay->hide();
}

void PinnedImageWindowController::setVideoWindowVisible(bool visible)
{
    // A window that is not on screen never plays, whatever the caller says.
    if (m_videoPlayback)
        m_videoPlayback->setWindowVisible(visible && !m_closed && m_panel->isVisible() &&
                                          !m_panel->isMinimized());
}

bool PinnedImageWindowController::offersTranslation() const
{
    return m_editing && m_deps.translation && m_deps.translation->isAvailable();
}

std::optional<bool> PinnedImageWindowController::editorTranslateMode() const
{
    const editor::AnnotationEditorController* model = m_editing ? m_editing->editController() : nullptr;
    if (!model || !m_deps.translation) return std::nullopt;
    return m_deps.translation->translateMode(*model);
}

void PinnedImageWindowController::toggleEditorTranslate()
{
    editor::AnnotationEditorController* model = m_editing ? m_editing->editController() : nullptr;
    if (model && m_deps.translation) m_deps.translation->toggleTranslate(*model);
}

void PinnedImageWindowController::translatePinnedImage()
{
    if (m_closed || !m_deps.translation) return;
    const bool editing = isEditing();
    m_deps.translation->writeLog(QStringLiteral("note  sticker translate tapped (editing=%1)")
                                     .arg(editing ? QStringLiteral("true") : QStringLiteral("false")));
    // Editing cannot start for a video, an animation or a pin being turned: only the line is left.
    const auto translate = [this] {
        if (editorTranslateMode() == false) toggleEditorTranslate();
    };
    if (editing)
        translate();
    else
        beginEditingThen(translate);
}

bool PinnedImageWindowController::isEditing() const
{
    return m_editing && m_editing->isEditing();
}

void PinnedImageWindowController::setEditAnnotateOrigin(bool origin)
{
    if (m_editing) m_editing->setAnnotateOrigin(origin);
}

void PinnedImageWindowController::setEditOnResult(std::function<void(const AnnotationResult&)> onResult)
{
    if (m_editing) m_editing->setOnResult(std::move(onResult));
}

void PinnedImageWindowController::beginEditing()
{
    beginEditingThen({});
}

void PinnedImageWindowController::beginEditingThen(std::function<void()> next)
{
    if (m_closed || !m_editing || !m_picture) return;
    // A pin at rest may have let its decoded picture go: the editor starts once it is back.
    m_picture->whenDecoded(m_lifetime.bind([this, next = std::move(next)] {
        if (m_closed || isEditing()) return;
        m_editing->beginEditing();
        if (!m_editing->isEditing()) return;
        m_deps.levels->restack();
        if (next) next();
    }));
}

PinnedImageView* PinnedImageWindowController::makeImageView(const PinnedImagePayload& image,
                                                            PinnedVideoView::Problem videoProblem)
{
    PinnedImageView::Callbacks viewCallbacks;
    viewCallbacks.onClose = m_lifetime.bind([this] { close(); });
    viewCallbacks.onHoverChanged = m_lifetime.bind([this](bool inside) {
        if (!inside) hideTransientUIIfPointerOutside();
    });
    viewCallbacks.onPointerMoved = m_lifetime.bind([this](double alpha) { updateChromeReveal(alpha); });
    viewCallbacks.onRightClick = m_lifetime.bind([this](QPoint global) { showContextMenu(global); });
    const PinnedImageViewServices services{*m_deps.texts,   m_deps.liveText,   m_deps.mainQueue.get(),
                                           m_deps.executor, m_deps.pasteboard, m_deps.ledger};
    if (image.videoPath)
        return new PinnedVideoView(image.image, m_videoPlayback.get(), videoProblem, m_showsShadow,
                                   *m_session, services, std::move(viewCallbacks));
    return new PinnedImageView(takePicture(), nullptr, m_showsShadow, *m_session, services,
                               std::move(viewCallbacks));
}

std::shared_ptr<PinnedImagePicture> PinnedImageWindowController::takePicture()
{
    auto* image = std::get_if<PinnedImagePayload>(&m_payload.value);
    if (image && !image->image.isNull()) {
        m_picture = std::make_shared<PinnedImagePicture>(image->image, image->data, m_deps.mainQueue,
                                                         m_deps.executor);
        if (!m_picture->keepsDecoded()) image->image = QImage();
    }
    return m_picture;
}

PinnedInteractiveContainerView& PinnedImageWindowController::hostInteractiveContent(QWidget* content)
{
    auto* container = new PinnedInteractiveContainerView(content, {m_deps.texts, m_deps.mainQueue});
    m_interactiveContainer = container;
    container->onResizeEdge = m_lifetime.bind([this](const QRectF& startFrame, PinnedImageResizeEdge edge,
                                                     QPointF startScreen, QPointF currentScreen) {
        m_session->resizeFrameFromEdge(startFrame, edge, startScreen, currentScreen);
    });
    container->setOnZoomScroll(m_lifetime.bind([this](double delta, bool precise, QPointF global) {
        m_session->applyScroll(delta, precise, global);
    }));
    container->onHoverChanged = m_lifetime.bind([this](bool inside) {
        if (!inside) hideTransientUIIfPointerOutside();
    });
    container->onPointerMoved = m_lifetime.bind([this] { revealControlsTransiently(); });
    container->onRightClick = m_lifetime.bind(
        [this](const QMouseEvent& event) { showContextMenu(event.globalPosition().toPoint()); });
    // Both ways: each side changes only on a change, so the echo ends there.
    container->onBrowsingChanged = m_lifetime.bind([this](bool browsing) {
        if (m_session->isBrowsingContent() != browsing) m_session->setBrowsingContent(browsing);
    });
    QObject::connect(m_session.get(), &PinnedImageSessionController::isBrowsingContentChanged, container,
                     [container](bool browsing) { container->setBrowsing(browsing); });
    container->setBrowsing(m_session->isBrowsingContent());
    m_panel->setContent(new InteractiveContentHost(*container, *m_session));
    m_hasContent = true;
    return *container;
}

void PinnedImageWindowController::restoreContentAfterEditing()
{
    if (const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>())
        m_panel->setContent(makeImageView(*image, PinnedVideoView::Problem::none));
    m_session->setAnimationHost(m_session->resolveAnimationHost ? m_session->resolveAnimationHost()
                                                                : nullptr);
    updateMouseEventPassthrough(m_session->opacity());
    syncTransparentRevealState(m_session->opacity());
}

void PinnedImageWindowController::close()
{
    if (!m_closed) m_panel->close();
}

void PinnedImageWindowController::windowWillClose()
{
    if (m_closed) return;
    cancelControlsHide();
    if (m_editing) m_editing->windowWillClose();
    m_overlay->hide();
    m_session->zoomHUD().hide();
    m_pointerHoverWatch.reset();
    m_pointerInsideTransparentSticker = false;
    m_controlWatch.reset();
    if (m_deps.magnifyRouter) m_deps.magnifyRouter->unregisterOwner(m_panel.get());
    if (m_session->isCommandRevealingTransparentSticker())
        m_session->setCommandRevealingTransparentSticker(false);
    m_deps.levels->remove(m_panel.get());
    // The manager takes the last snapshot while the window is still there.
    if (m_callbacks.onClose) m_callbacks.onClose();
    m_closed = true;
}

void PinnedImageWindowController::resignedKey()
{
    if (m_closed) return;
    if (PinnedContentFocusRouter::windowDidResignKeyAction(m_session->isEditingText(),
                                                           m_session->isSelectingImageText()) ==
        PinnedContentFocusRouter::WindowDidResignKeyAction::none)
        return;
    if (m_session->isEditingText()) m_session->finishTextEditing();
    if (m_session->isSelectingImageText()) m_session->finishImageTextSelection();
}

// ---- chrome reveal and transparency

void PinnedImageWindowController::cancelControlsHide()
{
    if (m_hideControlsTask) m_hideControlsTask->cancel();
    m_hideControlsTask.reset();
}

void PinnedImageWindowController::repositionControlsIfNeeded()
{
    if (m_closed || m_session->isAnimatingTransform() || !m_overlay->isVisible()) return;
    m_overlay->reposition(frameOf(*m_panel));
}

void PinnedImageWindowController::scheduleControlsHide()
{
    cancelControlsHide();
    m_hideControlsTask = m_deps.mainQueue->after(kControlsHideDelaySeconds, m_lifetime, [this] {
        m_hideControlsTask.reset();
        if (!m_pointerOnControls && !m_chromeDragActive) m_overlay->hide();
    });
}

void PinnedImageWindowController::revealControlsTransiently()
{
    if (m_closed) return;
    if (m_session->isAnimatingTransform()) {
        cancelControlsHide();
        m_overlay->hide();
        return;
    }
    cancelControlsHide();
    m_overlay->show(frameOf(*m_panel), m_panel.get());
    m_deps.levels->restack();
    scheduleControlsHide();
}

void PinnedImageWindowController::updateChromeReveal(double alpha)
{
    if (m_closed || isEditing()) return;
    cancelControlsHide();
    if (m_session->isAnimatingTransform()) {
        m_overlay->hide();
        return;
    }
    if (alpha <= kHiddenChromeAlpha) {
        if (!m_pointerOnControls) m_overlay->hide();
        return;
    }
    const bool wasVisible = m_overlay->isVisible();
    m_overlay->reveal(alpha, frameOf(*m_panel), m_panel.get());
    if (!wasVisible) m_deps.levels->restack();
}

void PinnedImageWindowController::hideTransientUIIfPointerOutside()
{
    if (m_chromeDragActive || m_closed) return;
    if (m_overlay->interactionFrame(frameOf(*m_panel)).contains(cursor())) return;
    cancelControlsHide();
    m_overlay->hide();
    m_session->zoomHUD().hide();
    m_pointerInsideTransparentSticker = false;
}

void PinnedImageWindowController::updateMouseEventPassthrough(double opacity)
{
    // The editor's canvas always takes the pointer.
    if (isEditing()) {
        m_panel->setTransparentForInput(false);
        m_panel->setDrawnOnScreen(true);
        return;
    }
    const bool interactive = !PinnedStickerMousePassthroughPolicy::shouldIgnoreMouseEvents(
        opacity, m_session->isCommandRevealingTransparentSticker());
    m_panel->setTransparentForInput(!interactive);
    // An opaque window cannot fade: one that lets the pointer through shows what it lets it through
    // to.
    m_panel->setDrawnOnScreen(interactive || composites());
    if (interactive) {
        m_pointerHoverWatch.reset();
        m_pointerInsideTransparentSticker = false;
    } else {
        installPointerHoverMonitor();
    }
}

void PinnedImageWindowController::syncTransparentRevealState(double opacity)
{
    if (PinnedStickerOpacityRange::isFullyTransparent(opacity))
        updateControlReveal(controlHeld());
    else if (m_session->isCommandRevealingTransparentSticker())
        m_session->setCommandRevealingTransparentSticker(false);
}

void PinnedImageWindowController::updateControlReveal(bool held)
{
    if (!PinnedStickerOpacityRange::isFullyTransparent(m_session->opacity())) {
        if (m_session->isCommandRevealingTransparentSticker())
            m_session->setCommandRevealingTransparentSticker(false);
        return;
    }
    const bool wanted = held || m_pointerOnControls;
    if (wanted == m_session->isCommandRevealingTransparentSticker()) return;
    m_session->setCommandRevealingTransparentSticker(wanted);
    updateMouseEventPassthrough(m_session->opacity());
    if (wanted)
        revealControlsTransiently();
    else
        hideTransientUIIfPointerOutside();
}

void PinnedImageWindowController::installPointerHoverMonitor()
{
    if (m_pointerHoverWatch || !m_deps.revealInput) return;
    if (auto watch = m_deps.revealInput->watchPointerMotion(
            m_lifetime.bind([this] { handleTransparentStickerPointerHover(); })))
        m_pointerHoverWatch = std::move(*watch);
}

void PinnedImageWindowController::handleTransparentStickerPointerHover()
{
    if (m_closed || isEditing() || !m_panel->isVisible()) return;
    if (!PinnedStickerOpacityRange::isFullyTransparent(m_session->opacity())) return;
    const QRectF frame = frameOf(*m_panel);
    const QRectF hitArea = m_overlay->isVisible() ? m_overlay->interactionFrame(frame) : frame;
    if (hitArea.contains(cursor())) {
        m_pointerInsideTransparentSticker = true;
        revealControlsTransiently();
    } else if (m_pointerInsideTransparentSticker) {
        m_pointerInsideTransparentSticker = false;
        hideTransientUIIfPointerOutside();
    }
}

// ---- keyboard, scroll and pinch

PinnedImageKeyCommands::PinFacts PinnedImageWindowController::keyFacts() const
{
    const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>();
    PinnedImageKeyCommands::PinFacts facts;
    facts.isBrowsing = m_session->isBrowsingContent();
    facts.isEditingText = m_session->isEditingText();
    facts.isSelectingImageText = m_session->isSelectingImageText();
    facts.isImage = image != nullptr;
    facts.isStillImage = image && !image->videoPath;
    facts.isText = m_payload.as<PinnedTextPayload>() != nullptr;
    facts.supportsImageText = m_deps.supportsImageTextSelection;
    facts.canSave = canSave();
    facts.hasVideoPlayer = m_videoPlayback != nullptr;
    facts.canEditImage = m_editing != nullptr;
    facts.canTranslate = offersTranslation();
    facts.hasImageTextSelection =
        facts.isSelectingImageText && LiveTextSelectionCopy::copySelection(m_panel->content()).has_value();
    return facts;
}

bool PinnedImageWindowController::handleKey(const QKeyEvent& event)
{
    if (m_closed) return false;
    if (isEditing()) return m_editing->handleEditingKey(event);
    const auto outcome =
        PinnedImageKeyCommands::route({event.key(), event.modifiers(), event.text()}, keyFacts());
    if (outcome.action == PinnedImageKeyCommands::Action::pass) return false;
    performKey(outcome);
    return true;
}

void PinnedImageWindowController::performKey(const PinnedImageKeyCommands::Outcome& outcome)
{
    using Action = PinnedImageKeyCommands::Action;
    switch (outcome.action) {
    case Action::pass: return;
    case Action::close: close(); return;
    case Action::finishTextEditing: m_session->finishTextEditing(); return;
    case Action::finishImageTextSelection: m_session->finishImageTextSelection(); return;
    case Action::move:
        m_panel->move(m_panel->pos() + outcome.offset.toPoint());
        repositionControlsIfNeeded();
        return;
    case Action::toggleAllVisibility:
        if (m_callbacks.onToggleAllVisibilityRequested) m_callbacks.onToggleAllVisibilityRequested();
        return;
    case Action::toggleTextEditing: m_session->toggleTextEditing(); return;
    case Action::zoomIn: m_session->zoomIn(); return;
    case Action::zoomOut: m_session->zoomOut(); return;
    case Action::resetZoom: resetZoom(); return;
    case Action::makeOpaque: m_session->setOpacity(1); return;
    case Action::toggleShadow: toggleShadow(); return;
    case Action::toggleImageTextSelection: m_session->toggleImageTextSelection(); return;
    case Action::rotate: m_session->rotate90DegreesClockwise(); return;
    case Action::flipHorizontally: m_session->flipHorizontally(); return;
    case Action::flipVertically: m_session->flipVertically(); return;
    case Action::copy: copy(); return;
    case Action::copyImageTextSelection: copyImageTextSelection(); return;
    case Action::save: saveToFile(); return;
    case Action::toggleVideoPlayback:
        if (m_videoPlayback) m_videoPlayback->togglePlayPause();
        return;
    case Action::beginImageEditing: beginEditing(); return;
    case Action::translate: translatePinnedImage(); return;
    }
}

bool PinnedImageWindowController::handleWheel(const QWheelEvent& event)
{
    if (m_closed || isEditing() || !m_panel->isVisible()) return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Alt+wheel zooms a text pin; an image pin zooms with the plain wheel in its own view.
    const bool textZoom = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) &&
                          !mods.testFlag(Qt::MetaModifier) && m_payload.as<PinnedTextPayload>();
    if (!textZoom && (!mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::AltModifier) ||
                      mods.testFlag(Qt::MetaModifier)))
        return false;
    // Precise deltas come in pixels from touchpads; a wheel's come in eighths of a degree, 15 degrees
    // a notch (one line). Some desktops turn a wheel with Shift held sideways.
    const bool precise = !event.pixelDelta().isNull();
    const QPoint raw = precise ? event.pixelDelta() : event.angleDelta();
    const double delta = (raw.y() != 0 ? raw.y() : raw.x()) / (precise ? 1.0 : 120.0);
    if (delta == 0) return false;
    if (textZoom) {
        m_session->applyScroll(delta, precise, event.globalPosition());
        revealControlsTransiently();
        return true;
    }
    if (mods.testFlag(Qt::ShiftModifier)) {
        m_session->applyOpacityScroll(delta, precise);
        revealControlsTransiently();
        return true;
    }
    if (PinnedStickerOpacityRange::isFullyTransparent(m_session->opacity())) return false;
    m_session->applyScroll(delta, precise, event.globalPosition());
    return true;
}

void PinnedImageWindowController::installMagnifyMonitor()
{
    if (!m_deps.magnifyRouter) return;
    // The pin's window is the owner: it lives exactly as long as this controller. A pinch is the
    // pin's only when the server sent it to the pin's own window, the one under the pointer.
    m_deps.magnifyRouter->registerOwner(m_panel.get(),
                                        [this](const QNativeGestureEvent& pinch, QWindow* target) {
                                            return target && target == m_panel->windowHandle() &&
                                                   handleMagnify(pinch.value(), pinch.globalPosition());
                                        });
}

bool PinnedImageWindowController::handleMagnify(double magnification, QPointF global)
{
    if (m_closed || isEditing() || !m_panel->isVisible()) return false;
    if (PinnedStickerOpacityRange::isFullyTransparent(m_session->opacity())) return false;
    if (!frameOf(*m_panel).contains(global) || magnification == 0) return false;
    m_session->applyMagnify(magnification, global);
    return true;
}

// ---- context menu and actions

std::unique_ptr<QMenu> PinnedImageWindowController::buildContextMenu()
{
    using Action = PinnedImageContextMenu::Action;
    PinnedImageContextMenu::Options options;
    options.allowsImageTransforms = m_payload.allowsImageTransforms();
    options.allowsTextEditing = m_payload.as<PinnedTextPayload>() != nullptr;
    options.allowsImageTextSelection = m_payload.allowsImageTransforms() && m_deps.supportsImageTextSelection;
    options.allowsAnnotationEditing = m_editing != nullptr;
    options.allowsSaveToFile = canSave();
    options.allowsTranslation = offersTranslation();
    options.isEditingText = m_session->isEditingText();
    options.isSelectingImageText = m_session->isSelectingImageText();
    if (m_videoPlayback) options.isVideoPlaying = m_videoPlayback->isPlaying();
    options.showsShadow = m_showsShadow;

    auto menu = std::make_unique<QMenu>();
    const std::vector<PinnedStickerExtraMenuItem> extras = m_callbacks.contextMenuExtras
                                                               ? m_callbacks.contextMenuExtras()
                                                               : std::vector<PinnedStickerExtraMenuItem>{};
    for (const PinnedImageContextMenu::Item& item : PinnedImageContextMenu::items(options, *m_deps.texts)) {
        if (item.action == Action::copyAllImageText && !canCopyAllImageText()) continue;
        if (item.action == Action::close) {
            menu->addSeparator();
            if (!extras.empty()) {
                for (const PinnedStickerExtraMenuItem& extra : extras) {
                    QAction* added = menu->addAction(extra.title);
                    QObject::connect(added, &QAction::triggered, menu.get(), [action = extra.action](bool) {
                        if (action) action();
                    });
                }
                menu->addSeparator();
            }
        }
        if (item.action == Action::toggleShadow || item.action == Action::zoomIn ||
            item.action == Action::rotate90DegreesClockwise)
            menu->addSeparator();
        // The shortcut is shown after a tab, as menus show a shortcut they do not own.
        QString text = item.title;
        if (const auto shortcut = PinnedImageContextMenuPresentation::shownShortcut(item))
            text += QLatin1Char('\t') + *shortcut;
        QAction* added = menu->addAction(text);
        added->setCheckable(item.isChecked);
        added->setChecked(item.isChecked);
        added->setData(static_cast<int>(item.action));
        QObject::connect(added, &QAction::triggered, menu.get(),
                         m_lifetime.bind([this, action = item.action](bool) { perform(action); }));
    }
    return menu;
}

void PinnedImageWindowController::showContextMenu(QPoint global)
{
    if (m_closed) return;
    if (m_session->isEditingText()) m_session->finishTextEditing();
    if (m_session->isSelectingImageText()) m_session->finishImageTextSelection();
    const std::unique_ptr<QMenu> menu = buildContextMenu();
    menu->exec(global);
    updateControlReveal(controlHeld());
}

void PinnedImageWindowController::perform(PinnedImageContextMenu::Action action)
{
    using Action = PinnedImageContextMenu::Action;
    const bool stillImage = m_payload.allowsImageTransforms();
    switch (action) {
    case Action::copy: copy(); return;
    case Action::close: close(); return;
    case Action::hideAll:
        if (m_callbacks.onHideAllRequested) m_callbacks.onHideAllRequested();
        return;
    case Action::toggleShadow: toggleShadow(); return;
    case Action::toggleTextEditing:
        if (m_payload.as<PinnedTextPayload>()) m_session->toggleTextEditing();
        return;
    case Action::toggleImageTextSelection:
        if (stillImage && m_deps.supportsImageTextSelection) m_session->toggleImageTextSelection();
        return;
    case Action::copyAllImageText: copyAllImageText(); return;
    case Action::saveToFile: saveToFile(); return;
    case Action::zoomIn: m_session->zoomIn(); return;
    case Action::zoomOut: m_session->zoomOut(); return;
    case Action::resetZoom: resetZoom(); return;
    case Action::rotate90DegreesClockwise:
        if (stillImage) m_session->rotate90DegreesClockwise();
        return;
    case Action::flipHorizontally:
        if (stillImage) m_session->flipHorizontally();
        return;
    case Action::flipVertically:
        if (stillImage) m_session->flipVertically();
        return;
    case Action::editAnnotation: beginEditing(); return;
    case Action::toggleVideoPlayback:
        if (m_videoPlayback) m_videoPlayback->togglePlayPause();
        return;
    case Action::translate: translatePinnedImage(); return;
    }
}

bool PinnedImageWindowController::canSave() const
{
    const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>();
    if (!image || !m_deps.toast) return false;
    return image->videoPath ? m_deps.videoSaver != nullptr : m_deps.imageSaver != nullptr;
}

bool PinnedImageWindowController::canCopyAllImageText() const
{
    return m_payload.as<PinnedImagePayload>() && m_deps.textRecognizer && m_deps.executor;
}

void PinnedImageWindowController::copy()
{
    // A text pin copies its text as it stands now, edits included.
    if (const PinnedTextPayload* text = m_payload.as<PinnedTextPayload>()) {
        PinnedTextPayload current = *text;
        current.text = m_session->textContent();
        PinnedContentPayload(std::move(current)).copyToPasteboard(*m_deps.pasteboard, *m_deps.ledger);
        return;
    }
    m_payload.copyToPasteboard(*m_deps.pasteboard, *m_deps.ledger);
}

void PinnedImageWindowController::copyImageTextSelection()
{
    LiveTextSelectionCopy::copySelection(m_panel->content(), *m_deps.pasteboard,
                                         m_deps.pasteboard->isGeneral() ? m_deps.ledger : nullptr);
}

void PinnedImageWindowController::copyAllImageText()
{
    const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>();
    if (!image || !canCopyAllImageText()) return;
    QByteArray encoded = image->data;
    if (encoded.isEmpty()) {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (image->image.isNull() || !image->image.save(&buffer, "PNG")) return;
    }
    // Reading takes a while: it runs in the background and the text comes back here, unless the pin
    // closed meanwhile. An image without text, or a failed reading, leaves the clipboard alone.
    auto write = onMainThread<QString>(m_deps.mainQueue, m_lifetime, [this](const QString& text) {
        OwnPasteboard::writeString(OwnPasteboardWrite::derived, text, *m_deps.pasteboard,
                                   m_deps.pasteboard->isGeneral() ? m_deps.ledger : nullptr);
    });
    m_deps.executor->post([recognizer = m_deps.textRecognizer, encoded, write = std::move(write)] {
        const OCROutcome outcome = recognizer->recognizeText(encoded);
        if (outcome.kind != OCROutcome::Kind::recognized) return;
        const QString text = outcome.text.trimmed();
        if (!text.isEmpty()) write(text);
    });
}

void PinnedImageWindowController::saveToFile()
{
    const PinnedImagePayload* image = m_payload.as<PinnedImagePayload>();
    if (!image || !canSave() || m_saving) return;
    m_saving = true;
    // The pins go below the dialog until it is answered, and come back even when this pin has closed
    // by then; a failure is told whether or not the pin is still there.
    if (m_callbacks.onWillPresentModal) m_callbacks.onWillPresentModal();
    auto done = [dismissed = m_callbacks.onDidDismissModal, toast = m_deps.toast, texts = m_deps.texts,
                 finished = m_lifetime.bind([this] { m_saving = false; })](
                    const PinnedContentSaver::Outcome& outcome) mutable {
        finished();
        if (dismissed) dismissed();
        if (outcome.kind == PinnedContentSaver::Outcome::Kind::failed)
            toast->show(texts->text(kSaveFailedKey), kSaveFailedToastSeconds);
    };
    if (image->videoPath)
        m_deps.videoSaver->saveVideo(*image->videoPath, std::move(done));
    else
        PinnedContentSaver::savePNG(*image, *m_deps.imageSaver, std::move(done));
}

void PinnedImageWindowController::resetZoom()
{
    const QRectF frame = frameOf(*m_panel);
    const QPointF pointer = cursor();
    m_session->setScale(1.0, frame.contains(pointer) ? pointer : frame.center(),
                        PinnedStickerScaleAnimation::discrete);
}

void PinnedImageWindowController::toggleShadow()
{
    // Frameless windows get no shadow from the window manager: the image view draws it.
    m_showsShadow = !m_showsShadow;
    if (auto* view = qobject_cast<PinnedImageView*>(m_panel->content()))
        view->hostView().setShadowVisible(m_showsShadow);
}

} // namespace tulvo
