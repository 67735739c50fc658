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
    : QWidget(parent), texts_(texts)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    copyAction_ = new QAction(texts_.text(u"livetext.copy"_qs), this);
    connect(copyAction_, &QAction::triggered, this, [this] { copySelection(); });
    updateCopyAction();
}

ImageAnalysisOverlayView::~ImageAnalysisOverlayView() = default;

void ImageAnalysisOverlayView::setAnalysis(std::optional<ImageAnalysis> analysis)
{
    analysis_ = std::move(analysis);
    dragStart_.reset();
    dragRect_ = {};
    setAttribute(Qt::WA_TransparentForMouseEvents, !analysis_);
    setSpans({}, false);
    update();
}

void ImageAnalysisOverlayView::setImageRect(const QRectF& rect)
{
    imageRect_ = rect;
    update();
}

QRectF ImageAnalysisOverlayView::imageRect() const
{
    return imageRect_.isNull() ? QRectF(rect()) : imageRect_;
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
    if (!analysis_) return;
    setSpans(LiveTextSelection::spans(*analysis_, unitRect), true);
}

void ImageAnalysisOverlayView::selectAll()
{
    if (!analysis_) return;
    setSpans(LiveTextSelection::all(*analysis_), true);
}

void ImageAnalysisOverlayView::clearSelection()
{
    setSpans({}, false);
}

QString ImageAnalysisOverlayView::selectedText() const
{
    if (!analysis_) return {};
    return LiveTextSelection::text(*analysis_, spans_);
}

void ImageAnalysisOverlayView::setPasteboard(GeneralPasteboard* pasteboard, OwnPasteboardLedger* ownWrites)
{
    pasteboard_ = pasteboard;
    ownWrites_ = ownWrites;
    updateCopyAction();
}

bool ImageAnalysisOverlayView::copySelection()
{
    if (!pasteboard_) return false;
    return LiveTextSelectionCopy::copySelection(this, *pasteboard_, ownWrites_).has_value();
}

void ImageAnalysisOverlayView::setSpans(std::vector<LiveTextSpan> spans, bool active)
{
    const bool changed = spans != spans_ || active != selectionActive_;
    spans_ = std::move(spans);
    selectionActive_ = active;
    updateCopyAction();
    if (!changed) return;
    update();
    Q_EMIT selectionChanged();
}

void ImageAnalysisOverlayView::updateCopyAction()
{
    copyAction_->setEnabled(pasteboard_ != nullptr && !selectedText().isEmpty());
}

void ImageAnalysisOverlayView::paintEvent(QPaintEvent*)
{
    using namespace overlay_view_detail;
    if (!analysis_) return;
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
    for (const RecognizedLine& line : analysis_->lines)
        painter.drawRoundedRect(padded(line.normalizedBox), kCornerRadius, kCornerRadius);

    QColor codeOutline = highlight;
    codeOutline.setAlpha(kCodeOutlineAlpha);
    painter.setPen(QPen(codeOutline, 2.0));
    for (const DetectedCode& code : analysis_->codes)
        painter.drawRoundedRect(padded(code.normalizedBox), kCornerRadius, kCornerRadius);

    QColor selectionFill = highlight;
    selectionFill.setAlpha(kSelectionAlpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selectionFill);
    for (const LiveTextSpan& span : spans_)
        painter.drawRoundedRect(padded(span.normalizedBox), kCornerRadius, kCornerRadius);

    if (dragStart_ && !dragRect_.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(highlight, 1.0, Qt::DashLine));
        painter.drawRect(dragRect_);
    }
}

void ImageAnalysisOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (!analysis_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragStart_ = event->position();
    dragRect_ = {};
    event->accept();
}

void ImageAnalysisOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStart_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF current = event->position();
    if (dragRect_.isNull() && (current - *dragStart_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragRect_ = QRectF(*dragStart_, current).normalized();
    setSelectionRect(toUnit(dragRect_));
    update();
    event->accept();
}

void ImageAnalysisOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragStart_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A click without a drag ends the selection.
    if (dragRect_.isNull()) clearSelection();
    dragStart_.reset();
    dragRect_ = {};
    update();
    event->accept();
}

void ImageAnalysisOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (analysis_ && event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (analysis_ && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageAnalysisOverlayView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!analysis_) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // The language may have changed since the overlay was made.
    copyAction_->setText(texts_.text(u"livetext.copy"_qs));
    updateCopyAction();
    QMenu menu(this);
    menu.addAction(copyAction_);
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace tulvo
