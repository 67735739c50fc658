#include "panelview/BarPanelView.h"

#include "core/CommandRegistry.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panelview/BarCategoryTabs.h"
#include "panelview/BarStripScrolling.h"
#include "panelview/ChromeText.h"
#include "panelview/ClipCardView.h"
#include "panelview/InlineCategoryCreator.h"
#include "panelview/PanelTopBar.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tulvo {

using namespace barstrip;

// ---- BarStripScroller

BarStripScroller::BarStripScroller(QAbstractScrollArea& strip)
    : QObject(&strip), m_strip(strip), m_animation(new QVariantAnimation(this))
{
    m_clock.start();
    m_animation->setDuration(kNudgeAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_strip.horizontalScrollBar()->setValue(qRound(value.toDouble()));
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { m_animationTarget.reset(); });
}

BarStripScroller::~BarStripScroller()
{
    removeWheelMonitor();
}

void BarStripScroller::installWheelMonitor()
{
    if (m_monitorInstalled) return;
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

void BarStripScroller::removeWheelMonitor()
{
    if (!m_monitorInstalled) return;
    qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

double BarStripScroller::offset() const
{
    return m_strip.horizontalScrollBar()->value();
}

double BarStripScroller::maximum() const
{
    return m_strip.horizontalScrollBar()->maximum();
}

double BarStripScroller::visibleWidth() const
{
    return m_strip.viewport()->width();
}

void BarStripScroller::apply(double x)
{
    m_strip.horizontalScrollBar()->setValue(qRound(x));
}

void BarStripScroller::scrollTo(double x)
{
    m_animation->stop();
    m_animationTarget.reset();
    apply(clampOffset(x, maximum()));
}

void BarStripScroller::animateScroll(double x)
{
    const qint64 now = m_clock.elapsed();
    const bool recent = m_lastNudgeAtMs && (now - *m_lastNudgeAtMs) < kNudgeJumpWindow * 1000;
    m_lastNudgeAtMs = now;
    if (recent || m_animationTarget) {
        // Rapid requests jump instead of piling up animations.
        m_animation->stop();
        m_animationTarget.reset();
        apply(x);
        return;
    }
    m_animationTarget = x;
    m_animation->stop();
    m_animation->setStartValue(offset());
    m_animation->setEndValue(x);
    m_animation->start();
}

void BarStripScroller::scrollPage(bool forward)
{
    if (const auto target = pageTarget(forward, offset(), visibleWidth(), maximum())) scrollTo(*target);
}

void BarStripScroller::nudgeToShow(const QRectF& rect, double margin, bool animated)
{
    const double current = m_animationTarget.value_or(offset());
    const auto target = nudgeTarget(rect, margin, offset(), current, visibleWidth(), maximum());
    if (!target) return;
    if (animated)
        animateScroll(*target);
    else
        scrollTo(*target);
}

bool BarStripScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // Only the widget the event is meant for (not the parents it propagates to), in the strip's window.
    if (!target || target->window() != m_strip.window() || !m_strip.isVisible()) return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint inViewport = m_strip.viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
    if (!m_strip.viewport()->rect().contains(inViewport)) return false;
    const bool precise = !wheel->pixelDelta().isNull();
    const Wheel turn{
        .dx = precise ? double(wheel->pixelDelta().x()) : wheel->angleDelta().x() / 120.0,
        .dy = precise ? double(wheel->pixelDelta().y()) : wheel->angleDelta().y() / 120.0,
        .precise = precise,
        .phased = wheel->phase() != Qt::NoScrollPhase || wheel->source() == Qt::MouseEventSynthesizedBySystem,
    };
    const auto x = wheelTarget(turn, offset(), maximum());
    if (!x) return false;
    scrollTo(*x);
    return true;
}

// ---- BarLoadMoreCard

BarLoadMoreCard::BarLoadMoreCard(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts)
{
    setObjectName(QStringLiteral("tulvo.bar.loadMore"));
    setAttribute(Qt::WA_Hover);
}

void BarLoadMoreCard::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    update();
}

bool BarLoadMoreCard::highlighted() const
{
    return m_hovered || m_model.selection().loadMoreRowSelected;
}

void BarLoadMoreCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = m_model.selection().loadMoreRowSelected;
    const QRectF frame = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
    QColor fill = Qt::transparent;
    if (m_hovered)
        fill = m_theme.isDark() ? QColor(255, 255, 255, qRound(0.05 * 255)) : m_theme.backgroundSecondary();
    painter.setBrush(fill);
    painter.setPen(selected ? QPen(m_theme.accent(), 2.5) : QPen(m_theme.stroke(), 1));
    painter.drawRoundedRect(frame, 16, 16);
    const QColor ink = highlighted() ? m_theme.fgPrimary() : m_theme.fgSecondary();
    const QRectF middle(0, height() / 2.0 - 24, width(), 48);
    const QRectF symbol(middle.center().x() - 9, middle.top(), 18, 18);
    if (m_model.isLoadingMore()) {
        // A small spinner stand-in: an open ring.
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(symbol.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    } else {
        Symbols::paint(painter, symbol, QStringLiteral("chevron.right"), ink);
    }
    painter.setPen(ink);
    painter.setFont(panelFont(12, QFont::Medium));
    painter.drawText(QRectF(0, symbol.bottom() + 8, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     chrome_text::text(m_texts, QStringLiteral("panel.loadMore")));
}

void BarLoadMoreCard::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    const PanelSelectionState& state = m_model.state().selection;
    if (!state.suppressListHover && !m_model.hasInlineTextSession() && m_model.canLoadMore() &&
        !state.selection.loadMoreRowSelected)
        m_model.selectionRules().setLoadMoreRowSelected(true);
    update();
}

void BarLoadMoreCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void BarLoadMoreCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_model.navigation().showPointerAgain();
    m_model.list().loadMore();
}

// ---- BarHeightHandle

BarHeightHandle::BarHeightHandle(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barHeightHandle"));
    setCursor(Qt::SizeVerCursor);
}

void BarHeightHandle::mousePressEvent(QMouseEvent* event)
{
    QWidget* top = window();
    if (!top || !top->isWindow()) return;
    // A slide-in still easing the bar into place would move it back over the dragged size.
    for (auto* slide : top->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
        if (slide->propertyName() == "geometry") slide->stop();
    }
    m_startFrame = top->geometry();
    m_startPointerY = event->globalPosition().y();
    const QScreen* screen = top->screen();
    m_maxHeight =
        maximumBarHeight(screen ? std::optional<double>(screen->availableGeometry().height()) : std::nullopt);
}

void BarHeightHandle::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* top = window();
    if (!top || !m_startFrame) return;
    const double dy = event->globalPosition().y() - m_startPointerY;
    const double height = draggedBarHeight(edge, m_startFrame->height(), dy, m_maxHeight);
    if (std::abs(height - top->height()) <= 0.5) return;
    const int h = qRound(height);
    // The edge at the screen border stays put.
    const int y = edge == BarEdge::bottom ? m_startFrame->bottom() + 1 - h : m_startFrame->top();
    top->setGeometry(m_startFrame->x(), y, m_startFrame->width(), h);
}

void BarHeightHandle::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_startFrame) return;
    m_startFrame.reset();
    if (onCommit && window()) onCommit(window()->height());
}

// ---- BarCardStrip

// The scrolled content: draws the empty state when there are no cards.
class BarStripContent final : public QWidget {
public:
    explicit BarStripContent(BarCardStrip& strip) : QWidget(nullptr), m_strip(strip) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_strip.showsEmptyState()) return;
        QPainter painter(this);
        const double card = m_strip.cardWidth();
        const QRectF area(kPaddingLeading, kPaddingTop, m_strip.viewport()->width() - 2 * kPaddingLeading,
                          card);
        m_strip.paintEmptyState(painter, area);
    }

private:
    BarCardStrip& m_strip;
};

BarCardStrip::BarCardStrip(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_texts(texts)
{
    setObjectName(QStringLiteral("barCardStrip"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    m_content = new BarStripContent(*this);
    setWidget(m_content);
    // The bar's own background shows behind the cards (setWidget turns the filling on).
    m_content->setAutoFillBackground(false);
    m_scroller = new BarStripScroller(*this);
    m_seenCategory = m_model.selectedCategoryID();

    connect(&m_model, &ClipboardPanelViewModel::itemsChanged, this, &BarCardStrip::itemsChanged);
    connect(&m_model, &ClipboardPanelViewModel::pagingChanged, this, &BarCardStrip::itemsChanged);
    connect(&m_model, &ClipboardPanelViewModel::queryChanged, this, [this] { m_content->update(); });
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, &BarCardStrip::updateSelectionLook);
    // Texts the cards paint (ages, the empty state) follow the language.
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, [this] {
        for (const auto& [id, card] : m_cards)
            card->update();
        m_content->update();
    });
    connect(&m_model, &ClipboardPanelViewModel::revealRequested, this, &BarCardStrip::revealSelection);
    connect(&m_model, &ClipboardPanelViewModel::listScrollRequested, this,
            &BarCardStrip::listScrollRequested);
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this, [this] {
        if (m_model.selectedCategoryID() == m_seenCategory) return;
        m_seenCategory = m_model.selectedCategoryID();
        m_scroller->scrollTo(0);
    });
    itemsChanged();
}

void BarCardStrip::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    for (const auto& [id, card] : m_cards)
        card->setTheme(theme);
    if (m_loadMore) m_loadMore->setTheme(theme);
    m_content->update();
}

void BarCardStrip::setCardSetUp(std::function<void(ClipCardView& card)> setUp)
{
    m_setUpCard = std::move(setUp);
    if (!m_setUpCard) return;
    for (const auto& [id, card] : m_cards) {
        m_setUpCard(*card);
        card->update();
    }
}

ClipCardView* BarCardStrip::cardAt(int index) const
{
    const auto& items = m_model.items();
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    const auto found = m_cards.find(items[static_cast<std::size_t>(index)].id);
    return found == m_cards.end() ? nullptr : found->second;
}

double BarCardStrip::cardWidth() const
{
    return barstrip::cardWidth(viewport()->height());
}

bool BarCardStrip::showsEmptyState() const
{
    return m_model.items().empty();
}

QRectF BarCardStrip::cardRect(int index) const
{
    const double card = cardWidth();
    return {kPaddingLeading + index * (card + kCardSpacing), kPaddingTop, card, card};
}

void BarCardStrip::itemsChanged()
{
    if (m_model.canLoadMore() && !m_loadMore) {
        m_loadMore = new BarLoadMoreCard(m_model, m_texts, m_content);
        m_loadMore->setTheme(m_theme);
        m_loadMore->show();
    } else if (!m_model.canLoadMore() && m_loadMore) {
        m_loadMore->deleteLater();
        m_loadMore = nullptr;
    }
    if (m_loadMore) m_loadMore->update();
    layoutCards();
}

void BarCardStrip::layoutCards()
{
    const auto& items = m_model.items();
    const int count = static_cast<int>(items.size());
    const double card = cardWidth();
    const double stride = card + kCardSpacing;
    // Without clips the empty state spans the visible width (inside the padding).
    double contentWidth =
        count == 0 ? viewport()->width() - kPaddingTrailing : kPaddingLeading + count * stride - kCardSpacing;
    if (m_loadMore) {
        const double left = contentWidth + kCardSpacing;
        m_loadMore->setGeometry(QRectF(left, kPaddingTop, kLoadMoreCardWidth, card).toAlignedRect());
        contentWidth = left + kLoadMoreCardWidth;
    }
    contentWidth += kPaddingTrailing;
    m_content->resize(qRound(std::max<double>(contentWidth, viewport()->width())), viewport()->height());

    // Only the cards in or near the visible part exist; one more on each side keeps scrolling smooth.
    const double left = horizontalScrollBar()->value();
    const int first = std::max(0, static_cast<int>(std::floor((left - kPaddingLeading) / stride)) - 1);
    const int last = std::min(
        count - 1, static_cast<int>(std::ceil((left + viewport()->width() - kPaddingLeading) / stride)) + 1);
    std::unordered_map<ClipID, ClipCardView*> kept;
    std::vector<const ClipItem*> appeared;
    for (int i = first; i <= last; ++i) {
        const ClipItem& clip = items[static_cast<std::size_t>(i)];
        if (kept.contains(clip.id)) continue;
        ClipCardView* view = nullptr;
        if (const auto found = m_cards.find(clip.id); found != m_cards.end()) {
            view = found->second;
            m_cards.erase(found);
        } else {
            view = new ClipCardView(m_model, m_content);
            view->setTheme(m_theme);
            if (m_setUpCard) m_setUpCard(*view);
            appeared.push_back(&clip);
        }
        view->setClip(clip);
        view->setShortcut(i + 1);
        view->setCardWidth(card);
        view->setGeometry(cardRect(i).toAlignedRect());
        view->show();
        kept.emplace(clip.id, view);
    }
    for (const auto& [id, view] : m_cards) {
        view->hide();
        view->deleteLater();
    }
    m_cards = std::move(kept);
    updateSelectionLook();
    m_content->update();
    // A card coming into view may be the one that fetches the next page.
    const std::vector<ClipItem> seen = [&] {
        std::vector<ClipItem> clips;
        for (const ClipItem* clip : appeared)
            clips.push_back(*clip);
        return clips;
    }();
    for (const ClipItem& clip : seen)
        m_model.list().rowBecameVisible(clip);
}

void BarCardStrip::updateSelectionLook()
{
    const PanelSelection& selection = m_model.selection();
    const auto& multi = m_model.state().selection.multiSelectedIDs;
    for (const auto& [id, card] : m_cards) {
        card->setSelected(cardLooksSelected(selection, multi.contains(id), id));
        card->setMultiSelectionNumber(m_model.navigation().multiSelectionNumber(id));
    }
    if (m_loadMore) m_loadMore->update();
}

void BarCardStrip::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Card sizes follow the height.
    layoutCards();
}

void BarCardStrip::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    layoutCards();
}

bool BarCardStrip::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter: m_model.setMouseInListPane(true); break;
    case QEvent::Leave:
        m_model.setMouseInListPane(false);
        m_model.navigation().showPointerAgain();
        break;
    default: break;
    }
    return QScrollArea::viewportEvent(event);
}

std::optional<QRectF> BarCardStrip::selectedCardFrame() const
{
    const auto id = m_model.selection().selectedID;
    if (!id) return std::nullopt;
    const auto& index = m_model.state().list.itemIndexByID;
    const auto found = index.find(*id);
    if (found == index.end()) return std::nullopt;
    return cardRect(static_cast<int>(found->second)).translated(-horizontalScrollBar()->value(), 0);
}

void BarCardStrip::revealSelection()
{
    const PanelSelectionState& state = m_model.state().selection;
    if (!state.selectionScrollAnchor) return;
    const bool forced = state.selectionScrollForced;
    const ScrollAnchor anchor = *state.selectionScrollAnchor;
    const double visible = viewport()->width();
    // Top becomes leading, bottom trailing.
    const auto anchored = [&](const QRectF& rect) {
        return anchor == ScrollAnchor::top ? rect.left() : rect.right() - visible;
    };
    if (state.selection.loadMoreRowSelected) {
        if (!m_loadMore) return;
        const QRectF rect = m_loadMore->geometry();
        m_scroller->scrollTo(forced && anchor == ScrollAnchor::top ? rect.left() : rect.right() - visible);
        return;
    }
    const auto id = state.selection.selectedID;
    if (!id) return;
    const auto& items = m_model.items();
    if (forced) {
        if (!items.empty() && items.front().id == *id) {
            m_scroller->scrollTo(0);
            return;
        }
        const auto& index = m_model.state().list.itemIndexByID;
        const auto found = index.find(*id);
        if (found == index.end()) return;
        m_scroller->scrollTo(anchored(cardRect(static_cast<int>(found->second))));
    }
    if (const auto frame = selectedCardFrame()) m_scroller->nudgeToShow(*frame, kRevealMargin, true);
}

void BarCardStrip::selectViewportEdgeCard(bool first)
{
    const auto& items = m_model.items();
    const auto index = viewportEdgeCard(first, horizontalScrollBar()->value(), viewport()->width(),
                                        cardWidth(), static_cast<int>(items.size()));
    if (!index) return;
    m_model.navigation().selectWithoutScrolling(static_cast<std::size_t>(*index));
}

void BarCardStrip::listScrollRequested()
{
    const auto intent = m_model.state().selection.listScrollIntent;
    // While the window layout shows the clips, page moves are its list's.
    if (!intent || !isVisibleTo(window())) return;
    switch (*intent) {
    case ListScrollIntent::pageUp:
        m_scroller->scrollPage(false);
        selectViewportEdgeCard(true);
        break;
    case ListScrollIntent::pageDown:
        m_scroller->scrollPage(true);
        selectViewportEdgeCard(false);
        break;
    case ListScrollIntent::toTop: m_scroller->scrollTo(0); break;
    }
}

void BarCardStrip::paintEmptyState(QPainter& painter, const QRectF& rect) const
{
    const bool queryEmpty = m_model.query().isEmpty();
    const bool manual = m_model.categoryEditing().selectedCategory().isManual();
    const EmptyState state = emptyState(queryEmpty, manual);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol(rect.center().x() - 14, rect.center().y() - 28, 28, 28);
    Symbols::paint(painter, symbol, state.symbol, m_theme.fgTertiary());
    painter.setPen(m_theme.fgSecondary());
    painter.setFont(panelFont(14, QFont::Medium));
    painter.drawText(QRectF(rect.left(), symbol.bottom() + 10, rect.width(), 40),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     chrome_text::text(m_texts, QString::fromLatin1(state.textKey)));
}

// ---- BarPanelView

BarPanelView::BarPanelView(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_search(new PanelSearchField(this)),
      m_create(new PanelIconButton(
          QStringLiteral("plus"), [this] { m_model.categoryEditing().openCategoryCreatePrompt({}); }, this)),
      m_pin(new PanelIconButton(
          QStringLiteral("pin"), [this] { m_model.setPinned(!m_model.isPinned()); }, this)),
      m_settings(new PanelIconButton(
          QStringLiteral("gearshape"),
          [this] { m_model.commands().registry().trigger(panel_command::openSettings); }, this)),
      m_tabs(new BarCategoryTabs(model, texts, this)), m_strip(new BarCardStrip(model, texts, this)),
      m_handle(new BarHeightHandle(this))
{
    connect(m_tabs, &BarCategoryTabs::contentWidthChanged, this, &BarPanelView::layoutItems);
    // Without a settings window there is no gear, and the pin takes its place.
    m_settings->setVisible(m_model.commands().registry().contains(panel_command::openSettings));
    setObjectName(QStringLiteral("barPanelView"));
    m_search->setFixedSize(qRound(kSearchWidth), qRound(kSearchHeight));
    m_create->setFontSize(12);
    m_create->setFrameSize(26);
    m_create->setCornerRadius(8);
    m_create->setTooltipPlacement(PanelTooltipPlacement::below);
    m_create->setTooltipAnchor(PanelTooltipAnchor::center);
    for (PanelIconButton* button : {m_pin, m_settings}) {
        button->setFontSize(14);
        button->setFrameSize(32);
        button->setCornerRadius(8);
        button->setTooltipPlacement(PanelTooltipPlacement::below);
        button->setTooltipAnchor(PanelTooltipAnchor::trailing);
    }
    m_settings->setTooltipShortcut(QStringLiteral("Ctrl+,"));
    m_handle->onCommit = [this](double height) { m_model.setBarHeight(height); };
    connect(m_search, &PanelSearchField::queryEdited, this,
            [this](const QString& query) { m_model.setQuery(query); });
    connect(&m_model, &ClipboardPanelViewModel::queryChanged, this,
            [this] { m_search->setQuery(m_model.query()); });
    connect(&m_model, &ClipboardPanelViewModel::windowFlagsChanged, this, &BarPanelView::refresh);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &BarPanelView::refresh);
    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this, &BarPanelView::refresh);
    m_strip->raise();
    // The top bar's tooltips open downwards over the cards.
    for (QWidget* item :
         {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_tabs), static_cast<QWidget*>(m_create),
          static_cast<QWidget*>(m_pin), static_cast<QWidget*>(m_settings)})
        item->raise();
    m_handle->raise();
    refresh();
}

BarEdge BarPanelView::edge() const
{
    return barEdge(m_model.settings().panelDisplayMode);
}

void BarPanelView::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_search->setTheme(theme);
    for (PanelIconButton* button : {m_create, m_pin, m_settings})
        button->setTheme(theme);
    m_strip->setTheme(theme);
    update();
}

void BarPanelView::syncCreator()
{
    m_creator = InlineCategoryCreator::follow(m_creator, m_model, m_texts,
                                              InlineCategoryCreator::Style::color, this, m_theme);
    m_create->setVisible(!m_creator);
}

void BarPanelView::refresh()
{
    const auto text = [this](const char* key) {
        return chrome_text::text(m_texts, QString::fromLatin1(key));
    };
    m_search->setPlaceholder(text("panel.search"));
    m_search->setQuery(m_model.query());
    m_create->setTooltip(text("category.create.tooltip"));
    const bool pinned = m_model.isPinned();
    m_pin->setSelected(pinned);
    m_pin->setTooltip(text(pinned ? "panel.unpin" : "panel.keepOpen"));
    m_settings->setTooltip(text("settings.title"));
    syncCreator();
    m_handle->edge = edge();
    layoutItems();
    update();
}

int BarPanelView::topBarHeight() const
{
    return qRound(kTopBarTop + kSearchHeight + kTopBarBottom);
}

void BarPanelView::layoutItems()
{
    const int barHeight = topBarHeight();
    const double rowCenter = kTopBarTop + kSearchHeight / 2;
    // The left row keeps its natural width and stands centred across the bar.
    std::vector<QWidget*> row{m_search};
    if (m_tabs) row.push_back(m_tabs);
    if (m_creator)
        row.push_back(m_creator);
    else
        row.push_back(m_create);
    double rowWidth = 0;
    for (QWidget* item : row)
        rowWidth += item->sizeHint().width();
    rowWidth += kRowSpacing * static_cast<double>(row.size() - 1);
    double x = (width() - rowWidth) / 2;
    for (QWidget* item : row) {
        const QSize size = item == m_search ? m_search->size() : item->sizeHint();
        item->setGeometry(qRound(x), qRound(rowCenter - size.height() / 2.0), size.width(), size.height());
        x += size.width() + kRowSpacing;
    }
    const int button = m_settings->sizeHint().width();
    const int right = width() - qRound(kTopBarSide);
    m_settings->move(right - button, qRound(rowCenter - button / 2.0));
    const int pinSlots = m_model.commands().registry().contains(panel_command::openSettings) ? 2 : 1;
    m_pin->move(right - pinSlots * button, qRound(rowCenter - button / 2.0));
    // Inside the 1-pt border, which cards scrolled to the ends must not cover.
    m_strip->setGeometry(1, barHeight, std::max(0, width() - 2), std::max(0, height() - barHeight - 1));
    const int handle = qRound(kHandleHeight);
    m_handle->setGeometry(0, edge() == BarEdge::bottom ? 0 : height() - handle, width(), handle);
}

void BarPanelView::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

bool BarPanelView::seeThrough() const
{
    const bool translucent = testAttribute(Qt::WA_TranslucentBackground) ||
                             (window() && window()->testAttribute(Qt::WA_TranslucentBackground));
    return translucent && m_desktopComposites;
}

void BarPanelView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    // X11 has no blur behind windows: the background shows at the bar's opacity where a compositor
    // makes the window see-through. Without one every pixel is shown opaque, the corners too, so
    // the whole bar takes the opaque stand-in.
    const bool clear = seeThrough();
    const QColor fill = m_theme.barBackground(clear);
    if (clear)
        painter.fillPath(shape, fill);
    else
        painter.fillRect(rect(), fill);
    painter.setPen(QPen(m_theme.isDark() ? QColor(0x4E, 0x58, 0x71) : QColor(Qt::white), 1));
    painter.drawPath(shape);
}

void BarPanelView::showEvent(QShowEvent*)
{
    m_desktopComposites = m_compositing && m_compositing->desktopComposites();
    m_strip->scroller().installWheelMonitor();
    syncCreator();
    layoutItems();
}

void BarPanelView::hideEvent(QHideEvent*)
{
    m_strip->scroller().removeWheelMonitor();
}

} // namespace tulvo
