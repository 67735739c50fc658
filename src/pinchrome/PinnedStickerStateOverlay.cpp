#include "pinchrome/PinnedStickerStateOverlay.h"

#include "localization/Localizer.h"
#include "pinchrome/PinnedImageChromeIconButton.h"
#include "pinchrome/PinnedStickerDebugLog.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace tulvo {

namespace sticker_state_overlay_detail {

QFont hintFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(PinnedStickerBrowseHint::textPoints);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Rounded to whole points, halves away from zero.
int roundedPoint(double value)
{
    return static_cast<int>(std::round(value));
}

} // namespace sticker_state_overlay_detail

using namespace sticker_state_overlay_detail;

PinnedStickerBrowseHint::PinnedStickerBrowseHint(QString text, QWidget* parent)
    : QWidget(parent), m_text(std::move(text))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(pillSize(m_text));
}

void PinnedStickerBrowseHint::setAlpha(double alpha)
{
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    update();
}

QSizeF PinnedStickerBrowseHint::textSize(const QString& text)
{
    const QFontMetricsF metrics(hintFont());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QSize PinnedStickerBrowseHint::pillSize(const QString& text)
{
    const QSizeF label = textSize(text);
    return {static_cast<int>(std::ceil(label.width() + 2 * horizontalPadding)),
            static_cast<int>(std::ceil(label.height() + 2 * verticalPadding))};
}

void PinnedStickerBrowseHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_alpha);
    const QRectF pill(rect());
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, backgroundOpacity));
    painter.setFont(hintFont());
    painter.setPen(Qt::white);
    const QSizeF label = textSize(m_text);
    painter.drawText(QRectF(QPointF(horizontalPadding, verticalPadding), label), Qt::AlignCenter, m_text);
}

PinnedStickerStateOverlay::PinnedStickerStateOverlay(PinnedStickerStateOverlayDeps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    // Transparent: the content shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::OpenHandCursor);
}

PinnedStickerStateOverlay::~PinnedStickerStateOverlay()
{
    m_hintAppearance.cancel();
    m_hintFadeOut.cancel();
}

QAbstractScrollArea* PinnedStickerStateOverlay::scrollableDescendant(QWidget* view)
{
    if (!view) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) return area;
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) continue;
        if (QAbstractScrollArea* found = scrollableDescendant(widget)) return found;
    }
    return nullptr;
}

void PinnedStickerStateOverlay::mousePressEvent(QMouseEvent* event)
{
    press(*event, 1);
}

void PinnedStickerStateOverlay::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a double click here.
    press(*event, 2);
}

void PinnedStickerStateOverlay::press(QMouseEvent& event, int clickCount)
{
    if (event.button() == Qt::RightButton) {
        event.accept();
        stickerLog([this] {
            return QStringLiteral("overlay right-click → sticker menu (sticker state, hidden=%1)")
                .arg(PinnedStickerDebugLog::flag(isHidden()));
        });
        activateForUserInteraction(window());
        if (onRightClick) onRightClick(event);
        return;
    }
    if (event.button() != Qt::LeftButton) {
        event.ignore();
        return;
    }
    event.accept();
    activateForUserInteraction(window());
    // A second click cancels the first one's hint before it appears.
    m_hintAppearance.cancel();
    m_hintAppearance = {};
    m_pressClickCount = clickCount;
    if (clickCount < 2) {
        m_didDrag = false;
        m_moveStart = MoveStart{event.globalPosition(), window()->pos()};
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    stickerLog([] { return QStringLiteral("overlay double-click → enter browsing"); });
    dismissHint();
    m_moveStart.reset();
    if (onDoubleClick) onDoubleClick();
}

void PinnedStickerStateOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_moveStart || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF travel = event->globalPosition() - m_moveStart->screen;
    if (std::hypot(travel.x(), travel.y()) > dragThreshold) m_didDrag = true;
    window()->move(m_moveStart->origin + travel.toPoint());
}

void PinnedStickerStateOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const bool dragged = m_didDrag;
    m_moveStart.reset();
    m_didDrag = false;
    setCursor(Qt::OpenHandCursor);
    if (dragged || m_pressClickCount != 1) return;
    const double interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    m_hintAppearance = m_deps.mainQueue->after(interval, m_lifetime, [this] { showBrowseHint(); });
}

void PinnedStickerStateOverlay::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier) &&
        !mods.testFlag(Qt::MetaModifier)) {
        event->accept();
        // Touchpads give pixels; a wheel gives eighths of a degree, 120 a notch. A sideways-only
        // touchpad scroll has no vertical pixels: the notches decide then.
        const bool precise = !event->pixelDelta().isNull();
        double delta = precise ? double(event->pixelDelta().y()) : 0.0;
        if (delta == 0) delta = double(event->angleDelta().y()) / 120.0;
        if (delta != 0 && onZoomScroll) onZoomScroll(delta, precise, event->globalPosition());
        return;
    }
    QWidget* target = m_forwardScrollTarget;
    if (!target) {
        event->ignore();
        return;
    }
    // A scroll area takes the wheel through its viewport.
    if (QAbstractScrollArea* area = scrollableDescendant(target)) target = area->viewport();
    event->accept();
    QWheelEvent forwarded(target->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(), mods, event->phase(),
                          event->inverted(), event->source(), event->pointingDevice());
    QApplication::sendEvent(target, &forwarded);
}

void PinnedStickerStateOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHint();
}

void PinnedStickerStateOverlay::placeHint()
{
    if (!m_hintView) return;
    const QSize size = m_hintView->size();
    m_hintView->move(roundedPoint((width() - size.width()) / 2.0),
                     roundedPoint((height() - size.height()) / 2.0));
}

void PinnedStickerStateOverlay::fadeHint(PinnedStickerBrowseHint& hint, double to, double seconds,
                                         std::function<void()> completion)
{
    auto* fade = new QVariantAnimation(&hint);
    fade->setDuration(static_cast<int>(std::lround(seconds * 1000)));
    fade->setStartValue(hint.alpha());
    fade->setEndValue(to);
    QObject::connect(fade, &QVariantAnimation::valueChanged, &hint,
                     [&hint](const QVariant& value) { hint.setAlpha(value.toDouble()); });
    if (completion) QObject::connect(fade, &QVariantAnimation::finished, &hint, std::move(completion));
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinnedStickerStateOverlay::showBrowseHint()
{
    dismissHint();
    const QString text = m_deps.texts->text(QStringLiteral("sticker.hint.doubleClickBrowse"));
    auto* hint = new PinnedStickerBrowseHint(text, this);
    m_hintView = hint;
    placeHint();
    hint->show();
    fadeHint(*hint, 1, hintFadeInSeconds, {});
    m_hintFadeOut = m_deps.mainQueue->after(hintVisibleSeconds, m_lifetime, [this, hint = QPointer(hint)] {
        if (!hint) return;
        fadeHint(*hint, 0, hintFadeOutSeconds, m_lifetime.bind([this, hint] {
            if (!hint) return;
            if (m_hintView == hint) m_hintView = nullptr;
            hint->hide();
            hint->deleteLater();
        }));
    });
}

void PinnedStickerStateOverlay::dismissHint()
{
    m_hintAppearance.cancel();
    m_hintAppearance = {};
    m_hintFadeOut.cancel();
    m_hintFadeOut = {};
    // Never called from the pill's own fades, so it can go at once.
    delete m_hintView.data();
    m_hintView = nullptr;
}

} // namespace tulvo
