#include "captureview/CaptureCardView.h"

#include "capture/CaptureCardGeometry.h"
#include "capture/CaptureDragSupport.h"
#include "captureview/CaptureCardCommands.h"
#include "captureview/CaptureGlyphButton.h"
#include "core/Clock.h"
#include "localization/Localizer.h"
#include "ui/PanelFont.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

QRectF cardRect()
{
    return {QPointF(0, 0), CaptureCardMetrics::size};
}

QPainterPath cardPath()
{
    QPainterPath path;
    path.addRoundedRect(cardRect(), CaptureCardMetrics::cornerRadius, CaptureCardMetrics::cornerRadius);
    return path;
}

QString textOf(const Localizer* texts, const QString& key)
{
    return texts ? texts->text(key) : key;
}

// "waveform.slash": a few level bars struck through. The icon themes have no such glyph (their
// audio icon is a note), so it is drawn here.
void paintNoWaveform(QPainter& painter, const QRectF& rect, const QColor& color, const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double kHeights[] = {0.3, 0.62, 0.95, 0.55, 0.78, 0.35};
    constexpr int kBars = int(std::size(kHeights));
    const double barWidth = rect.width() * 0.09;
    const double step = (rect.width() - barWidth) / (kBars - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int bar = 0; bar < kBars; ++bar) {
        const double height = rect.height() * kHeights[bar];
        painter.drawRoundedRect(QRectF(rect.left() + bar * step, rect.center().y() - height / 2, barWidth, height),
                                barWidth / 2, barWidth / 2);
    }
    const QPointF from(rect.left() + rect.width() * 0.08, rect.top() + rect.height() * 0.04);
    const QPointF to(rect.right() - rect.width() * 0.08, rect.bottom() - rect.height() * 0.04);
    // A gap in the background's colour on either side keeps the stroke apart from the bars.
    painter.setPen(QPen(background, 4.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
    painter.restore();
}

} // namespace

CaptureCardView::CaptureCardView(CaptureCardHost host, CaptureCardViewDeps deps, QWidget* parent)
    : QWidget(parent), m_host(std::move(host)), m_theme(m_host.theme.isDark, m_host.theme.accentColor),
      m_texts(deps.texts), m_clock(std::move(deps.clock)), m_escapeWatcher(std::move(deps.escapeWatcher)),
      m_commands(std::move(deps.commands)), m_drag(std::move(deps.dragRunner))
{
    if (const auto commands = m_commands.lock()) m_onScreen = commands->enter(*this);
    setFixedSize(CaptureCardMetrics::size.toSize());
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setToolTip(m_host.item.title);
    setAccessibleName(m_host.item.title);
    m_drag.setView(this);

    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(kHoverMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverAmount = value.toDouble();
        update();
    });

    // While a file drag runs the drag image stands in for the card; a refused drop brings it back.
    m_drag.onSessionBegan = [this] {
        m_isBeingDragged = true;
        for (const auto& button : m_buttons)
            if (button) button->hide();
        update();
    };
    m_drag.onSessionEnded = [self = QPointer<CaptureCardView>(this)](bool accepted) {
        if (!self) return;
        self->m_isBeingDragged = false;
        // The drag took the pointer's release: the gesture is over.
        self->m_pressGlobal.reset();
        self->m_dragging = false;
        self->resetDragState();
        for (const auto& button : self->m_buttons)
            if (button) button->show();
        self->update();
        if (accepted && self->m_host.onDismiss) self->m_host.onDismiss();
        if (self) Q_EMIT self->fileDragEnded();
    };

    // The still scaled once to fill the card, its aspect ratio kept and the overflow cut off.
    if (m_host.item.kind != CaptureCardItem::Kind::audio && !m_host.item.image.isNull()) {
        const double ratio = std::max(1.0, devicePixelRatioF());
        const QImage filled = CaptureDragSupport::cardDragImage(
            m_host.item.image, (CaptureCardMetrics::size * ratio).toSize(), CaptureCardMetrics::cornerRadius * ratio);
        m_face = QPixmap::fromImage(filled);
        m_face.setDevicePixelRatio(ratio);
    }
}

CaptureCardView::~CaptureCardView()
{
    if (m_escapeWatcher) m_escapeWatcher->stop();
}

QString CaptureCardView::durationText(double seconds)
{
    const long long whole = std::isfinite(seconds) && seconds > 0 ? (long long)std::floor(seconds) : 0;
    const long long hours = whole / 3600;
    const long long minutes = (whole % 3600) / 60;
    const long long rest = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

std::vector<double> CaptureCardView::waveformBars(const std::vector<float>& samples, double width, double height)
{
    const int fits = int(std::floor((width + kWaveformBarSpacing) / (kWaveformBarWidth + kWaveformBarSpacing)));
    const int count = std::min<int>(fits, int(samples.size()));
    std::vector<double> bars;
    if (count <= 0) return bars;
    bars.reserve(std::size_t(count));
    for (int bar = 0; bar < count; ++bar) {
        const std::size_t first = std::size_t(bar) * samples.size() / std::size_t(count);
        const std::size_t last = std::max(first + 1, std::size_t(bar + 1) * samples.size() / std::size_t(count));
        float loudest = 0;
        for (std::size_t i = first; i < last; ++i)
            if (std::isfinite(samples[i])) loudest = std::max(loudest, samples[i]);
        // A silent stretch still shows as a dot, so the row reads as a recording.
        bars.push_back(std::max(kWaveformBarWidth, std::min<double>(loudest, 1.0) * height));
    }
    return bars;
}

std::vector<CaptureGlyphButton*> CaptureCardView::buttons() const
{
    std::vector<CaptureGlyphButton*> shown;
    for (const auto& button : m_buttons)
        if (button) shown.push_back(button);
    return shown;
}

// MARK: painting

void CaptureCardView::paintEvent(QPaintEvent*)
{
    if (m_isBeingDragged) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    const QPainterPath shape = cardPath();

    painter.save();
    painter.setClipPath(shape);
    // The card's own surface, which shows where the face leaves room (the audio face).
    painter.fillRect(card, m_theme.background());
    if (m_host.item.kind == CaptureCardItem::Kind::audio)
        paintAudioFace(painter, card);
    else
        paintImageFace(painter, card);
    if (m_host.item.kind == CaptureCardItem::Kind::video && !m_hovered) paintVideoMarker(painter, card);
    if (m_hoverAmount > 0) painter.fillRect(card, QColor::fromRgbF(0, 0, 0, float(kHoverDim * m_hoverAmount)));
    painter.restore();

    const double half = kStrokeWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(half, half, -half, -half), CaptureCardMetrics::cornerRadius - half,
                           CaptureCardMetrics::cornerRadius - half);
    painter.setPen(QPen(m_theme.stroke(), kStrokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void CaptureCardView::paintImageFace(QPainter& painter, const QRectF& card)
{
    if (!m_face.isNull()) painter.drawPixmap(card.topLeft(), m_face);
}

void CaptureCardView::paintAudioFace(QPainter& painter, const QRectF& card)
{
    const QColor secondary = m_theme.fgSecondary();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(kDurationPoints));
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString duration = durationText(m_host.item.duration);
    const double textHeight = metrics.height();

    const bool hasLevels = !m_host.item.waveform.empty();
    const double topHeight = hasLevels ? kWaveformHeight : kNoWaveformSymbolSide;
    const double columnHeight = topHeight + kAudioSpacing + textHeight;
    const double top = card.center().y() - columnHeight / 2;

    if (hasLevels) {
        const QRectF strip(card.left() + kWaveformInset, top, card.width() - 2 * kWaveformInset, kWaveformHeight);
        const auto bars = waveformBars(m_host.item.waveform, strip.width(), strip.height());
        const double used = double(bars.size()) * (kWaveformBarWidth + kWaveformBarSpacing) - kWaveformBarSpacing;
        double x = strip.left() + (strip.width() - used) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_theme.accent());
        for (const double bar : bars) {
            const QRectF rect(x, strip.center().y() - bar / 2, kWaveformBarWidth, bar);
            painter.drawRoundedRect(rect, kWaveformBarWidth / 2, kWaveformBarWidth / 2);
            x += kWaveformBarWidth + kWaveformBarSpacing;
        }
    } else {
        const QRectF symbol(card.center().x() - kNoWaveformSymbolSide / 2, top, kNoWaveformSymbolSide,
                            kNoWaveformSymbolSide);
        paintNoWaveform(painter, symbol, secondary, m_theme.background());
    }

    painter.setFont(font);
    painter.setPen(secondary);
    const QRectF textRect(card.left(), top + topHeight + kAudioSpacing, card.width(), textHeight);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, duration);
}

void CaptureCardView::paintVideoMarker(QPainter& painter, const QRectF& card)
{
    const QRectF disc(card.center() - QPointF(kVideoMarkerSide / 2, kVideoMarkerSide / 2),
                      QSizeF(kVideoMarkerSide, kVideoMarkerSide));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
    painter.drawEllipse(disc);
    // The triangle, nudged right so that it looks centred.
    const double side = kVideoMarkerSide * 0.36;
    const QPointF centre = disc.center() + QPointF(side * 0.12, 0);
    QPainterPath triangle;
    triangle.moveTo(centre + QPointF(-side * 0.45, -side / 2));
    triangle.lineTo(centre + QPointF(side * 0.55, 0));
    triangle.lineTo(centre + QPointF(-side * 0.45, side / 2));
    triangle.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(triangle);
}

// MARK: hover

void CaptureCardView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void CaptureCardView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void CaptureCardView::setHovered(bool hovered)
{
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverAmount);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
    if (hovered)
        showHoverLayer();
    else
        dropHoverLayer();
    update();
    // Leaving reports whether something still keeps the card on screen; no audio preview plays here.
    if (const auto report = m_host.onHoverChange) report(hovered);
}

void CaptureCardView::showHoverLayer()
{
    dropHoverLayer();
    const auto commands = m_commands.lock();
    const auto row = commands ? commands->row(m_host.item) : std::vector<CaptureCardCommands::Button>();
    const int count = int(row.size());
    const double side = CaptureCardMetrics::actionButtonSide;
    const double width = CaptureCardMetrics::actionRowWidth(count);
    const QRectF card = cardRect();
    const double top = card.bottom() - CaptureCardMetrics::actionRowBottomInset - side;
    // The row runs from the leading edge, and the close button sits in the top trailing corner.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const double step = (side + CaptureCardMetrics::actionRowSpacing) * (rightToLeft ? -1 : 1);
    double x = rightToLeft ? card.center().x() + width / 2 - side : card.center().x() - width / 2;
    // A row wider than the card is cut off at its rounded edge.
    const QRegion shape(cardPath().toFillPolygon().toPolygon());

    for (int index = 0; index < count; ++index) {
        const CaptureCardCommands::Button& action = row[std::size_t(index)];
        auto* button = new CaptureGlyphButton(
            action.symbol, textOf(m_texts, action.labelKey), side, action.rotation,
            [self = QPointer<CaptureCardView>(this), id = action.id] {
                if (!self) return;
                if (const auto commands = self->m_commands.lock()) commands->trigger(*self, id);
            },
            this);
        button->move(QPointF(x, top).toPoint());
        // Bubbles at the ends of the row line up with the button's outer edge to stay in the card.
        const PanelTooltipAnchor anchor = count > 1 && index == 0           ? PanelTooltipAnchor::leading
                                          : count > 1 && index == count - 1 ? PanelTooltipAnchor::trailing
                                                                            : PanelTooltipAnchor::center;
        button->setTooltipPlacement(PanelTooltipPlacement::above, anchor);
        if (!card.contains(QRectF(button->geometry()))) button->setMask(shape.translated(-button->pos()));
        m_buttons.emplace_back(button);
        x += step;
    }

    auto* dismiss = new CaptureGlyphButton(QStringLiteral("xmark"), textOf(m_texts, QStringLiteral("card.action.dismiss")),
                                           kDismissSide, 0, [this] {
                                               if (const auto close = m_host.onDismiss) close();
                                           },
                                           this);
    const double dismissX = rightToLeft ? card.left() + kDismissInset : card.right() - kDismissInset - kDismissSide;
    dismiss->move(QPointF(dismissX, card.top() + kDismissInset).toPoint());
    dismiss->setTooltipPlacement(PanelTooltipPlacement::below, PanelTooltipAnchor::trailing);
    m_buttons.emplace_back(dismiss);

    for (const auto& button : m_buttons) {
        button->setTheme(m_theme);
        button->installEventFilter(this);
        if (!m_isBeingDragged) button->show();
    }
}

void CaptureCardView::dropHoverLayer()
{
    for (const auto& button : m_buttons) {
        if (!button) continue;
        button->hide();
        // A button may be in the middle of its own event: it goes once that is done.
        button->deleteLater();
    }
    m_buttons.clear();
}

// MARK: the pointer gesture

void CaptureCardView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pointerPressed(*event);
}

void CaptureCardView::mouseMoveEvent(QMouseEvent* event)
{
    pointerMoved(*event);
}

void CaptureCardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointer<CaptureCardView> self(this);
    const bool dragged = pointerReleased(*event);
    if (!self || dragged) return;
    if (cardPath().contains(event->position())) openFace();
}

bool CaptureCardView::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<CaptureGlyphButton*>(watched);
    if (!button) return QWidget::eventFilter(watched, event);
    // A drag may start on a button: the card follows its press and takes over once it moves far
    // enough, and the button then lets go without a click.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::LeftButton && button->hitButton(mouse.position().toPoint())) pointerPressed(mouse);
        return false;
    }
    case QEvent::MouseMove: {
        const QPointer<CaptureGlyphButton> held(button);
        if (!pointerMoved(static_cast<const QMouseEvent&>(*event))) return false;
        if (held) held->cancelPress();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::LeftButton) return false;
        const QPointer<CaptureGlyphButton> held(button);
        if (!pointerReleased(mouse)) return false;
        if (held) held->cancelPress();
        return true;
    }
    default:
        return false;
    }
}

void CaptureCardView::pointerPressed(const QMouseEvent& event)
{
    m_pressGlobal = event.globalPosition();
    m_dragging = false;
}

bool CaptureCardView::pointerMoved(const QMouseEvent& event)
{
    if (!m_pressGlobal || !(event.buttons() & Qt::LeftButton)) return false;
    if (!m_dragging) {
        const QPointF travel = event.globalPosition() - *m_pressGlobal;
        if (std::hypot(travel.x(), travel.y()) < CaptureCardDrag::minimumDistance) return false;
        m_dragging = true;
    }
    dragChanged(event);
    return true;
}

bool CaptureCardView::pointerReleased(const QMouseEvent& event)
{
    const bool wasDragging = m_pressGlobal && m_dragging;
    m_pressGlobal.reset();
    m_dragging = false;
    if (wasDragging) dragEnded(event);
    return wasDragging;
}

void CaptureCardView::dragChanged(const QMouseEvent& event)
{
    if (!m_dragMode) m_dragMode = CaptureCardDrag::mode(event.globalPosition() - *m_pressGlobal, m_host.corner);
    if (m_swipeCancelled) return;
    if (*m_dragMode == CaptureCardDragMode::file) {
        // Asked again on every move until the drag begins.
        beginFileDrag(event);
        return;
    }
    watchForEscape();
    const double x = event.globalPosition().x();
    const double travel = m_swipeAnchorX ? x - *m_swipeAnchorX : 0;
    if (m_swipeAnchorX && CaptureCardDrag::revertsToFileDrag(travel, m_host.corner)) {
        // Pulled back past the start: the card goes home and the capture is dragged instead.
        const QPointer<CaptureCardView> self(this);
        if (const auto swipe = m_host.onSwipe) swipe(0);
        if (!self) return;
        const bool began = beginFileDrag(event);
        if (self && began) m_dragMode = CaptureCardDragMode::file;
        return;
    }
    const double offset = swipeOffset(x);
    if (const auto swipe = m_host.onSwipe) swipe(offset);
}

void CaptureCardView::dragEnded(const QMouseEvent& event)
{
    const QPointer<CaptureCardView> self(this);
    if (!m_swipeCancelled) {
        if (!m_dragMode || *m_dragMode == CaptureCardDragMode::file) {
            m_drag.end();
        } else {
            const double velocity = releaseVelocity();
            const double offset = swipeOffset(event.globalPosition().x());
            if (const auto end = m_host.onSwipeEnd) end(offset, velocity);
        }
    }
    if (self) resetDragState();
}

void CaptureCardView::openFace()
{
    // A click on an audio card would toggle its preview; this program plays none yet.
    if (m_host.item.kind == CaptureCardItem::Kind::audio) return;
    if (const auto open = m_host.item.onOpen) open();
}

bool CaptureCardView::beginFileDrag(const QMouseEvent& event)
{
    QList<QUrl> urls;
    if (m_host.item.fileURL) urls.append(*m_host.item.fileURL);
    // A card without a picture drags its file alone (under a document icon); with neither there is
    // nothing to drag, rather than a blank picture.
    const QImage image = m_host.item.image.isNull()
                             ? QImage()
                             : CaptureDragSupport::cardDragImage(m_host.item.image, CaptureCardMetrics::size.toSize(),
                                                                 CaptureCardMetrics::cornerRadius);
    return m_drag.begin(urls, image, true, event);
}

double CaptureCardView::swipeOffset(double x)
{
    const double now = m_clock ? m_clock->uptime() : 0;
    if (!m_swipeAnchorX) {
        m_swipeAnchorX = x;
        m_swipeSample = Sample{x, now};
        return 0;
    }
    if (!m_swipeSample) {
        m_swipeSample = Sample{x, now};
    } else {
        const double elapsed = now - m_swipeSample->time;
        // Moves closer together than this would make the velocity jump.
        if (elapsed > 0.004) {
            const double velocity = (x - m_swipeSample->x) / elapsed;
            m_swipeVelocity = 0.4 * velocity + 0.6 * m_swipeVelocity;
            m_swipeSample = Sample{x, now};
        }
    }
    return CaptureCardDrag::railOffset(x - *m_swipeAnchorX, m_host.corner);
}

double CaptureCardView::releaseVelocity() const
{
    if (!m_swipeSample) return 0;
    const double now = m_clock ? m_clock->uptime() : 0;
    return CaptureCardDrag::releaseVelocity(m_swipeVelocity, now - m_swipeSample->time);
}

void CaptureCardView::resetDragState()
{
    if (m_escapeWatcher) m_escapeWatcher->stop();
    m_swipeCancelled = false;
    m_dragMode.reset();
    m_swipeAnchorX.reset();
    m_swipeSample.reset();
    m_swipeVelocity = 0;
}

void CaptureCardView::watchForEscape()
{
    if (!m_escapeWatcher) return;
    m_escapeWatcher->start([self = QPointer<CaptureCardView>(this)] {
        if (self) self->cancelSwipe();
    });
}

void CaptureCardView::cancelSwipe()
{
    if (m_swipeCancelled) return;
    m_swipeCancelled = true;
    if (m_escapeWatcher) m_escapeWatcher->stop();
    if (const auto cancel = m_host.onSwipeCancel) cancel();
}

} // namespace tulvo
