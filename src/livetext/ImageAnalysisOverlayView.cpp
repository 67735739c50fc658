#include "livetext/ImageAnalysisOverlayView.h"

#include "livetext/LiveTextSelectionCopy.h"
#include "localization/Localizer.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tulvo::overlay_view_detail {

// How strongly the marks show: recognised items faintly, the selection clearly.
constexpr int kItemAlpha = 45;
constexpr int kCodeOutlineAlpha = 200;
constexpr int kSelectionAlpha = 110;
constexpr qreal kCornerRadius = 3.0;
constexpr qreal kPadding = 1.5;

} // namespace tulvo::overlay_view_detail

namespace tulvo {

ImageAnalysisOverlayView::ImageAnalysisOverlayView(const Localizer& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    m_copyAction = new QAction(m_texts.text(u"livetext.copy"_qs), this);
    connect(m_copyAction, &QAction::triggered, this, [this] { copySelection(); });
    updateCopyAction();
}

ImageAnalysisOverlayView::~ImageAnalysisOverlayView() = default;

void ImageAnalysisOverlayView::setAnalysis(std::optional<ImageAnalysis> analysis)
{
    m_analysis = std::move(analysis);
    m_dragStart.reset();
    m_dragRect = {};
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_analysis);
    setSpans({}, false);
    update();
}

void ImageAnalysisOverlayView::setImageRect(const QRectF& rect)
{
    m_imageRect = rect;
    update();
}

QRectF ImageAnalysisOverlayView::imageRect() const
{
    return m_imageRect.isNull() ? QRectF(rect()) : m_imageRect;
}

QRectF ImageAnalysisOverlayView::toWidget(const QRectF& unitRect) const
{
    const QRectF image = imageRect();
    const QRectF unit = unitRect.normalized();
    return QRectF(image.left() + unit.left() * image.width(),
                  image.top() + (1.0 - unit.bottom()) * image.height(), unit.width() * image.width(),
                  unit.height() * image.height());
}

QRectF ImageAnalysisOverlayView::toUnit(const QRectF& widgetRect) const
{
    const QRectF image = imageRect();
    if (image.width() <= 0 || image.height() <= 0) return {};
    const QRectF area = widgetRect.normalized();
    const double left = (area.left() - image.left()) / image.width();
    const double right = (area.right() - image.left()) / image.width();
    const double lower = 1.0 - (area.bottom() - image.top()) / image.height();
    const double upper = 1.0 - (area.top() - image.top()) / image.height();
    return QRectF(QPointF(left, lower), QPointF(right, upper));
}

void ImageAnalysisOverlayView::setSelectionRect(const QRectF& unitRect)
{
    if (!m_analysis) return;
    setSpans(LiveTextSelection::spans(*m_analysis, unitRect), true);
}

void ImageAnalysisOverlayView::selectAll()
{
    if (!m_analysis) return;
    setSpans(LiveTextSelection::all(*m_analysis), true);
}

void ImageAnalysisOverlayView::clearSelection()
{
    setSpans({}, false);
}

QString ImageAnalysisOverlayView::selectedText() const
{
    if (!m_analysis) return {};
    return LiveTextSelection::text(*m_analysis, m_spans);
}

void ImageAnalysisOverlayView::setPasteboard(GeneralPasteboard* pasteboard, OwnPasteboardLedger* ownWrites)
{
    m_pasteboard = pasteboard;
    m_ownWrites = ownWrites;
    updateCopyAction();
}

bool ImageAnalysisOverlayView::copySelection()
{
    if (!m_pasteboard) return false;
    return LiveTextSelectionCopy::copySelection(this, *m_pasteboard, m_ownWrites).has_value();
}

void ImageAnalysisOverlayView::setSpans(std::vector<LiveTextSpan> spans, bool active)
{
    const bool changed = spans != m_spans || active != m_selectionActive;
    m_spans = std::move(spans);
    m_selectionActive = active;
    updateCopyAction();
    if (!changed) return;
    update();
    Q_EMIT selectionChanged();
}

void ImageAnalysisOverlayView::updateCopyAction()
{
    m_copyAction->setEnabled(m_pasteboard != nullptr && !selectedText().isEmpty());
}

void ImageAnalysisOverlayView::paintEvent(QPaintEvent*)
{
    using namespace overlay_view_detail;
    if (!m_analysis) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = palette().color(QPalette::Highlight);

    auto padded = [this](const QRectF& unit) {
        return toWidget(unit).adjusted(-kPadding, -kPadding, kPadding, kPadding);
    };
    QColor itemFill = highlight;
    itemFill.setAlpha(kItemAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(itemFill);
    for (const RecognizedLine& line : m_analysis->lines)
        painter.drawRoundedRect(padded(line.normalizedBox), kCornerRadius, kCornerRadius);

    QColor codeOutline = highlight;
    codeOutline.setAlpha(kCodeOutlineAlpha);
    painter.setPen(QPen(codeOutline, 2.0));
    for (const DetectedCode& code : m_analysis->codes)
        painter.drawRoundedRect(padded(code.normalizedBox), kCornerRadius, kCornerRadius);

    QColor selectionFill = highlight;
    selectionFill.setAlpha(kSelectionAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectionFill);
    for (const LiveTextSpan& span : m_spans)
        painter.drawRoundedRect(padded(span.normalizedBox), kCornerRadius, kCornerRadius);

    if (m_dragStart && !m_dragRect.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(highlight, 1.0, Qt::DashLine));
        painter.drawRect(m_dragRect);
    }
}

void ImageAnalysisOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (!m_analysis || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragStart = event->position();
    m_dragRect = {};
    event->accept();
}

void ImageAnalysisOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStart || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF current = event->position();
    if (m_dragRect.isNull() && (current - *m_dragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragRect = QRectF(*m_dragStart, current).normalized();
    setSelectionRect(toUnit(m_dragRect));
    update();
    event->accept();
}

void ImageAnalysisOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A click without a drag ends the selection.
    if (m_dragRect.isNull()) clearSelection();
    m_dragStart.reset();
    m_dragRect = {};
    update();
    event->accept();
}

void ImageAnalysisOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (m_analysis && event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (m_analysis && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageAnalysisOverlayView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_analysis) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // The language may have changed since the overlay was made.
    m_copyAction->setText(m_texts.text(u"livetext.copy"_qs));
    updateCopyAction();
    QMenu menu(this);
    menu.addAction(m_copyAction);
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace tulvo
