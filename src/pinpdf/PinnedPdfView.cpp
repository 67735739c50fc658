#include "pinpdf/PinnedPdfView.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "settings/DesktopAppearance.h"
#include "ui/PanelTheme.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// One wheel step or arrow key moves this far; a page step is the view's height.
constexpr int kLineStep = 40;
constexpr double kMessageMargin = 16;
constexpr double kMessagePadding = 14;
constexpr double kMessageCornerRadius = 10;
constexpr double kMessagePoints = 13;
// Messages wrap at this width at most, so they read as a short card even on a wide pin.
constexpr double kMessageMaxTextWidth = 320;
constexpr double kPageMessagePoints = 12;

} // namespace

PinnedPdfView::PinnedPdfView(const QString& path, PinnedPdfViewServices services, QWidget* parent)
    : QAbstractScrollArea(parent), m_services(std::move(services))
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(kLineStep);

    // The document comes back to the main thread with the result; only that hop is bound to the view.
    auto deliver = onMainThread<PinnedPdfDocument::Opened>(
        m_services.mainQueue, m_lifetime,
        [this](PinnedPdfDocument::Opened result) { opened(std::move(result)); });
    m_services.executor.post([path, access = m_services.fileAccess, deliver = std::move(deliver)] {
        deliver(PinnedPdfDocument::open(path, access));
    });
}

PinnedPdfView::~PinnedPdfView()
{
    for (auto& [page, calledOff] : m_drawing)
        calledOff->store(true);
}

QString PinnedPdfView::message() const
{
    switch (m_state) {
    case State::unreadable: return m_services.texts.text(QString::fromLatin1(unreadableKey));
    case State::notShowable: return m_services.texts.text(QString::fromLatin1(notShowableKey));
    case State::opening:
    case State::shown: break;
    }
    return {};
}

void PinnedPdfView::opened(PinnedPdfDocument::Opened result)
{
    if (!result) {
        m_state = result.error() == PinnedPdfDocument::OpenError::unreadable ? State::unreadable
                                                                             : State::notShowable;
        viewport()->update();
        return;
    }
    m_document = std::move(*result);
    m_state = State::shown;
    relayout();
}

int PinnedPdfView::cacheWidth() const
{
    return int(std::lround(viewport()->width() * viewport()->devicePixelRatioF()));
}

void PinnedPdfView::relayout()
{
    if (!m_document) return;
    QScrollBar& bar = *verticalScrollBar();
    // The same place in the document stays at the top as the width changes.
    const double fraction = m_layout.contentHeight > 0 ? bar.value() / m_layout.contentHeight : 0;
    m_layout = PinnedPdfPageLayout::make(m_document->pageSizes(), viewport()->width());
    const int viewHeight = viewport()->height();
    bar.setRange(0, std::max(0, int(std::ceil(m_layout.contentHeight)) - viewHeight));
    bar.setPageStep(std::max(1, viewHeight));
    bar.setValue(int(std::lround(fraction * m_layout.contentHeight)));
    requestPages();
    viewport()->update();
}

void PinnedPdfView::requestPages()
{
    if (!m_document) return;
    const double top = verticalScrollBar()->value();
    const double height = viewport()->height();
    m_wanted = m_layout.pagesMeeting(top - height, top + 2 * height);
    const int width = cacheWidth();
    const PinnedPdfPageCache::Changes changes = m_cache.want(m_wanted, width);
    for (const int page : changes.callOff)
        if (const auto drawing = m_drawing.find(page); drawing != m_drawing.end()) {
            drawing->second->store(true);
            m_drawing.erase(drawing);
        }
    for (const int page : changes.draw) {
        // A drawing at an older width of the same page is called off too.
        if (const auto older = m_drawing.find(page); older != m_drawing.end()) older->second->store(true);
        auto calledOff = std::make_shared<std::atomic_bool>(false);
        m_drawing[page] = calledOff;
        const int pagePixels = std::max(
            1, int(std::lround(m_layout.pages[std::size_t(page)].width() * viewport()->devicePixelRatioF())));
        auto deliver = onMainThread<QImage>(
            m_services.mainQueue, m_lifetime, [this, page, width, calledOff](QImage image) {
                if (const auto drawing = m_drawing.find(page);
                    drawing != m_drawing.end() && drawing->second == calledOff)
                    m_drawing.erase(drawing);
                if (m_cache.deliver(page, width, std::move(image))) viewport()->update();
            });
        m_services.executor.post(
            [document = m_document, page, pagePixels, calledOff, deliver = std::move(deliver)] {
                if (calledOff->load()) return;
                deliver(document->render(page, pagePixels));
            });
    }
}

bool PinnedPdfView::isDark() const
{
    return m_services.appearance && m_services.appearance->systemIsDark();
}

void PinnedPdfView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const PanelTheme theme(isDark());
    const QString problem = message();
    if (!problem.isEmpty()) {
        // A card in the middle, on the clear background, that says why there are no pages.
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPointSizeF(kMessagePoints);
        painter.setFont(font);
        const QRectF available =
            QRectF(viewport()->rect())
                .adjusted(kMessageMargin, kMessageMargin, -kMessageMargin, -kMessageMargin);
        const double textWidth =
            std::clamp(available.width() - 2 * kMessagePadding, 1.0, kMessageMaxTextWidth);
        const QRectF text = painter.boundingRect(QRectF(0, 0, textWidth, available.height()),
                                                 Qt::AlignCenter | Qt::TextWordWrap, problem);
        QRectF card(0, 0, text.width() + 2 * kMessagePadding, text.height() + 2 * kMessagePadding);
        card.moveCenter(available.center());
        QPainterPath shape;
        shape.addRoundedRect(card, kMessageCornerRadius, kMessageCornerRadius);
        painter.fillPath(shape, theme.card());
        painter.setPen(QPen(theme.stroke(), 1));
        painter.drawPath(shape);
        painter.setPen(theme.fgPrimary());
        painter.drawText(card.adjusted(kMessagePadding, kMessagePadding, -kMessagePadding, -kMessagePadding),
                         Qt::AlignCenter | Qt::TextWordWrap, problem);
        return;
    }
    const double top = verticalScrollBar()->value();
    const double height = viewport()->height();
    for (const int page : m_layout.pagesMeeting(top, top + height)) {
        const QRectF shown = m_layout.pages[std::size_t(page)].translated(0, -top);
        // Pages are paper: white until their drawing arrives, whatever the desktop's look.
        if (const QImage* image = m_cache.image(page)) {
            painter.drawImage(shown, *image);
            continue;
        }
        painter.fillRect(shown, Qt::white);
        if (!m_cache.failed(page)) continue;
        QFont font = painter.font();
        font.setPointSizeF(kPageMessagePoints);
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(shown.adjusted(kMessageMargin, kMessageMargin, -kMessageMargin, -kMessageMargin),
                         Qt::AlignCenter | Qt::TextWordWrap,
                         m_services.texts.text(QString::fromLatin1(pageFailedKey)));
    }
}

void PinnedPdfView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PinnedPdfView::scrollContentsBy(int, int)
{
    requestPages();
    viewport()->update();
}

void PinnedPdfView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Moving to a screen of another pixel density draws the pages anew.
    if (event->type() == QEvent::ScreenChangeInternal) relayout();
}

} // namespace tulvo
