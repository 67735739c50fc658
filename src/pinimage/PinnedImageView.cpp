#include "pinimage/PinnedImageView.h"

#include "localization/Localizer.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinsession/PinnedImageSessionController.h"
#include "pinsession/PinnedImageZoomHUDPresenting.h"
#include "ui/MediaPlayback.h"

#include <QPainter>
#include <QPainterPath>

namespace tulvo {

// The layers over the picture; they never take the pointer.
class PinnedImageView::Decorations final : public QWidget {
public:
    explicit Decorations(PinnedImageView& view) : QWidget(&view), m_view(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PinnedImageSessionController& session = m_view.m_session;
        const bool revealing = m_view.isRevealingTransparent();
        painter.setOpacity(revealing ? 1.0 : session.opacity());
        const QColor accent = palette().color(QPalette::Highlight);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

        if (m_view.m_playback && !m_view.m_playback->isPlaying() && !revealing) drawPlayGlyph(painter);
        if (session.isSelectingImageText()) {
            QColor fill = accent;
            fill.setAlphaF(float(kSelectionFillAlpha));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
        }
        if (session.isSelectingImageText() || revealing) {
            QColor stroke = accent;
            stroke.setAlphaF(float(kFrameStrokeAlpha));
            painter.setPen(QPen(stroke, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
        }
    }

private:
    void drawPlayGlyph(QPainter& painter)
    {
        const QPointF centre = QRectF(rect()).center();
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.38f));
        painter.drawEllipse(centre, kGlyphDiameter / 2, kGlyphDiameter / 2);
        // A play triangle, nudged right so it looks centred.
        const QPointF tip = centre + QPointF(2, 0);
        QPainterPath triangle;
        triangle.moveTo(tip + QPointF(-7, -10));
        triangle.lineTo(tip + QPointF(11, 0));
        triangle.lineTo(tip + QPointF(-7, 10));
        triangle.closeSubpath();
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.92f));
        painter.drawPath(triangle);
        painter.restore();
    }

    PinnedImageView& m_view;
};

PinnedImageView::PinnedImageView(std::shared_ptr<PinnedImagePicture> picture, MediaPlayback* videoPlayback,
                                 bool showsShadow, PinnedImageSessionController& sessionController,
                                 const PinnedImageViewServices& services, Callbacks callbacks,
                                 QWidget* parent)
    : QWidget(parent), m_session(sessionController), m_playback(videoPlayback)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_host = new PinnedImageInteractiveHostView(services, this);
    m_decorations = new Decorations(*this);
    m_host->setPicture(std::move(picture));
    m_host->setVideoPlayback(videoPlayback);
    m_host->setShadowVisible(showsShadow);

    PinnedImageSessionController* session = &m_session;
    m_host->onScroll = [session](double delta, bool precise, QPointF screen) {
        session->applyScroll(delta, precise, screen);
    };
    m_host->onPan = [session](QPointF delta) { session->dragViewport(delta); };
    m_host->onResizeEdge = [session](const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF start,
                                     QPointF current) {
        session->resizeFromEdge(startFrame, edge, start, current);
    };
    m_host->onDragStarted = [session] { session->zoomHUD().hide(); };
    m_host->onDoubleClick = std::move(callbacks.onClose);
    m_host->onHoverChanged = std::move(callbacks.onHoverChanged);
    m_host->onPointerMoved = std::move(callbacks.onPointerMoved);
    m_host->onRightClick = std::move(callbacks.onRightClick);
    // Dismissing the highlight of the image's text ends the selection mode.
    m_host->onLiveTextHighlightDismissed = [session] {
        if (session->isSelectingImageText()) session->finishImageTextSelection();
    };
    if (videoPlayback) {
        QPointer<MediaPlayback> playback(videoPlayback);
        m_host->onToggleVideoPlayback = [playback] {
            if (!playback) return;
            if (playback->isPlaying())
                playback->pause();
            else
                playback->play();
        };
        connect(videoPlayback, &MediaPlayback::isPlayingChanged, m_decorations,
                qOverload<>(&QWidget::update));
    }

    using Session = PinnedImageSessionController;
    for (auto signal :
         {&Session::isSelectingImageTextChanged, &Session::isCommandRevealingTransparentStickerChanged,
          &Session::flipHorizontalChanged, &Session::flipVerticalChanged})
        connect(session, signal, this, &PinnedImageView::syncFromSession);
    connect(session, &Session::opacityChanged, this, &PinnedImageView::syncFromSession);
    connect(session, &Session::rotationQuarterTurnsChanged, this, &PinnedImageView::syncFromSession);
    connect(session, &Session::viewportUnitRectChanged, this, &PinnedImageView::syncFromSession);
    syncFromSession();
    session->setAnimationHost(m_host->animator());

    const Localizer& texts = services.texts;
    setToolTip(texts.text(QStringLiteral("sticker.hint.image1")) +
               texts.text(QStringLiteral("sticker.hint.image2")) +
               texts.text(QStringLiteral("sticker.hint.imageClose")));
}

PinnedImageView::~PinnedImageView() = default;

bool PinnedImageView::isRevealingTransparent() const
{
    return m_session.opacity() <= kTransparentOpacity && m_session.isCommandRevealingTransparentSticker();
}

void PinnedImageView::syncFromSession()
{
    // The session registers its host anew on every change, so a replaced view never keeps it.
    m_session.setAnimationHost(m_host->animator());
    const bool revealing = isRevealingTransparent();
    m_host->setSelectingImageText(m_session.isSelectingImageText());
    m_host->setContentHiddenForTransparentReveal(revealing);
    m_host->setContentOpacity(revealing ? 1.0 : m_session.opacity());
    m_host->setRotationQuarterTurns(m_session.rotationQuarterTurns());
    m_host->setFlipHorizontal(m_session.flipHorizontal());
    m_host->setFlipVertical(m_session.flipVertical());
    m_host->setViewportUnitRect(m_session.viewportUnitRect());
    m_decorations->update();
}

void PinnedImageView::resizeEvent(QResizeEvent*)
{
    m_host->setGeometry(rect());
    m_decorations->setGeometry(rect());
    m_decorations->raise();
}

} // namespace tulvo
