#include "panelview/BarCategoryTabs.h"

#include "core/FilterCategory.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/CategoryTabActions.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/DragPreviewMorpher.h"
#include "panelview/InlineCategoryCreator.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include <algorithm>

namespace tulvo {

using namespace CategoryTabRules;

namespace {

constexpr double kRingWidth = 1;
constexpr double kRingOpacity = 0.9;
constexpr double kHoverOpacityDark = 0.05;
constexpr double kDropTargetLine = 2;
constexpr double kDropCandidateLine = 1.2;
constexpr double kDropCandidateOpacity = 0.65;
constexpr double kShadowOpacity = 0.22;

QFont pillFont(bool selected)
{
    return panelFont(BarCategoryTabs::kTextSize, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

BarCategoryTabs::BarCategoryTabs(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts)
{
    setObjectName(QStringLiteral("barCategoryTabs"));
    setMouseTracking(true);
    setAcceptDrops(true);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &BarCategoryTabs::refresh);
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this, &BarCategoryTabs::refresh);
    connect(&m_model, &ClipboardPanelViewModel::dragOutChanged, this, [this] {
        if (!m_model.isDraggingOut()) m_dropHoveredID.reset();
        update();
    });
    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this, &BarCategoryTabs::syncEditor);
    refresh();
}

void BarCategoryTabs::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    if (m_editor) m_editor->setTheme(theme);
    update();
}

double BarCategoryTabs::measure(const FilterCategory& category, bool selected) const
{
    const double text = QFontMetricsF(pillFont(selected))
                            .horizontalAdvance(m_model.categoryEditing().localizedName(category));
    const bool dot = category.tint && colorFromHexString(*category.tint);
    return 2 * kPadding + (dot ? kDot : kSymbolSize) + kContentSpacing + std::ceil(text);
}

void BarCategoryTabs::refresh()
{
    m_order = m_model.categoryEditing().visibleCategories();
    m_widths.clear();
    for (const FilterCategory& category : m_order)
        m_widths[category.id] = measure(category, category.id == m_model.selectedCategoryID());
    // A drag whose pill has gone ends without storing anything.
    if (m_drag && !valid(m_drag->startIndex)) m_drag.reset();
    syncEditor();
}

std::vector<QString> BarCategoryTabs::ids() const
{
    std::vector<QString> ids;
    ids.reserve(m_order.size());
    for (const FilterCategory& category : m_order)
        ids.push_back(category.id);
    return ids;
}

int BarCategoryTabs::editedIndex() const
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    if (!prompt || !prompt->editingCategoryID) return -1;
    const auto found = std::ranges::find(m_order, *prompt->editingCategoryID, &FilterCategory::id);
    return found == m_order.end() ? -1 : static_cast<int>(found - m_order.begin());
}

void BarCategoryTabs::syncEditor()
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    const int edited = editedIndex();
    if (m_editor && (edited < 0 || m_editor->promptID() != prompt->id)) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    // Only the layout on screen edits: the other display mode's editor would commit as well.
    if (edited >= 0 && !m_editor && isVisibleTo(window())) {
        m_editor = new InlineCategoryCreator(m_model, m_texts, InlineCategoryCreator::Style::color, this);
        m_editor->setTheme(m_theme);
        m_editor->show();
    }
    if (m_editor) {
        m_widths[m_order[static_cast<std::size_t>(edited)].id] = m_editor->width();
        const QRectF slot = pillRect(edited);
        m_editor->move(qRound(slot.x()), (height() - m_editor->height()) / 2);
    }
    updateGeometry();
    Q_EMIT contentWidthChanged();
    update();
}

QSize BarCategoryTabs::sizeHint() const
{
    double width = 0;
    for (const FilterCategory& category : m_order)
        width += pillWidth(category.id, m_widths) + kBarSpacing;
    return {qRound(std::max(0.0, width - kBarSpacing)), qRound(kPillHeight)};
}

QRectF BarCategoryTabs::pillRect(int index) const
{
    const std::vector<QString> order = ids();
    const double width = pillWidth(order[static_cast<std::size_t>(index)], m_widths);
    const double left = centerX(index, order, m_widths) - width / 2;
    return {left, (height() - kPillHeight) / 2, width, kPillHeight};
}

std::optional<int> BarCategoryTabs::pillAt(const QPointF& point) const
{
    for (int i = 0; i < static_cast<int>(m_order.size()); ++i)
        if (pillRect(i).contains(point)) return i;
    return std::nullopt;
}

double BarCategoryTabs::pillOffset(int index) const
{
    return centerOffset(index, m_drag, ids(), m_widths);
}

QColor BarCategoryTabs::highlight() const
{
    return m_theme.accentColor() == AccentColor::graphite ? colorFromHex(kGraphiteHighlight)
                                                          : m_theme.accent();
}

bool BarCategoryTabs::dropAcceptable(int index) const
{
    return category_tab_actions::dropAcceptable(m_model, m_order, index);
}

bool BarCategoryTabs::dropClips(int index)
{
    return category_tab_actions::dropClips(m_model, m_order, index);
}

void BarCategoryTabs::commitDrag()
{
    category_tab_actions::commitDrag(m_model, m_order, std::exchange(m_drag, std::nullopt));
    update();
}

void BarCategoryTabs::press(QMouseEvent* event, int clickCount)
{
    if (event->button() != Qt::LeftButton) return;
    m_pressIndex = pillAt(event->position());
    if (!m_pressIndex) return;
    m_clickCount = clickCount;
    m_press.press(event->scenePosition().x());
    event->accept();
}

void BarCategoryTabs::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

void BarCategoryTabs::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, 2);
}

void BarCategoryTabs::mouseMoveEvent(QMouseEvent* event)
{
    if (m_press.pressed() && m_pressIndex) {
        if (const auto dx = m_press.move(event->scenePosition().x()); dx && valid(*m_pressIndex)) {
            m_drag = TabDrag{*m_pressIndex, centerTargetIndex(*m_pressIndex, *dx, ids(), m_widths), *dx};
            update();
        }
        return;
    }
    const auto index = pillAt(event->position());
    const auto id = index ? std::optional(m_order[static_cast<std::size_t>(*index)].id) : std::nullopt;
    if (id == m_hoveredID) return;
    m_hoveredID = id;
    update();
}

void BarCategoryTabs::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressIndex) return;
    const int index = *m_pressIndex;
    const PressEnd end = m_press.release(m_clickCount);
    m_pressIndex.reset();
    if (end == PressEnd::dragEnd)
        commitDrag();
    else if (end == PressEnd::select && valid(index))
        m_model.selectCategory(m_order[static_cast<std::size_t>(index)].id);
    else if (end == PressEnd::doubleClick && valid(index))
        m_model.categoryEditing().requestEditCategory(m_order[static_cast<std::size_t>(index)].id);
    event->accept();
}

void BarCategoryTabs::contextMenuEvent(QContextMenuEvent* event)
{
    const auto index = pillAt(event->pos());
    if (!index || !valid(*index)) {
        event->ignore();
        return;
    }
    QMenu* menu = CategoryTabMenu::make(m_model, m_texts, m_order[static_cast<std::size_t>(*index)],
                                        CategoryTabMenu::AttributeStyle::colors, m_theme, this);
    menu->popup(event->globalPos());
    event->accept();
}

void BarCategoryTabs::leaveEvent(QEvent*)
{
    m_hoveredID.reset();
    update();
}

void BarCategoryTabs::setDropHovered(std::optional<QString> id)
{
    if (id == m_dropHoveredID) return;
    m_dropHoveredID = std::move(id);
    if (m_morpher) m_morpher->setHoveringCategory(m_dropHoveredID.has_value());
    update();
}

void BarCategoryTabs::dragEnterEvent(QDragEnterEvent* event)
{
    event->accept();
    dragMoveEvent(static_cast<QDragMoveEvent*>(event));
}

void BarCategoryTabs::dragMoveEvent(QDragMoveEvent* event)
{
    const auto index = pillAt(event->position());
    if (index && dropAcceptable(*index)) {
        setDropHovered(m_order[static_cast<std::size_t>(*index)].id);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        setDropHovered(std::nullopt);
        event->ignore();
    }
}

void BarCategoryTabs::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropHovered(std::nullopt);
}

void BarCategoryTabs::dropEvent(QDropEvent* event)
{
    setDropHovered(std::nullopt);
    const auto index = pillAt(event->position());
    if (index && dropClips(*index)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BarCategoryTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int edited = m_editor ? editedIndex() : -1;
    std::vector<int> paintOrder;
    for (int i = 0; i < static_cast<int>(m_order.size()); ++i)
        if (i != edited) paintOrder.push_back(i);
    std::ranges::stable_sort(paintOrder, [this](int a, int b) {
        const auto rank = [this](int i) {
            return m_drag && m_drag->startIndex == i                                   ? 2
                   : !m_drag && m_hoveredID == m_order[static_cast<std::size_t>(i)].id ? 1
                                                                                       : 0;
        };
        return rank(a) < rank(b);
    });
    for (int i : paintOrder) {
        const FilterCategory& category = m_order[static_cast<std::size_t>(i)];
        const bool selected = category.id == m_model.selectedCategoryID();
        const bool dragged = m_drag && m_drag->startIndex == i;
        const bool hovered = m_hoveredID == category.id && !m_drag;
        const bool dropTarget = m_dropHoveredID == category.id;
        const bool candidate = m_model.isDraggingOut() && category.isManual();
        const double scale = dragged ? kDraggedScale : dropTarget ? kDropTargetScale : 1.0;
        const QRectF rest = pillRect(i).translated(pillOffset(i), 0);
        painter.save();
        painter.translate(rest.center());
        painter.scale(scale, scale);
        const QRectF box(-rest.width() / 2, -rest.height() / 2, rest.width(), rest.height());
        const double radius = box.height() / 2;
        if (dragged) {
            QColor shadow(0, 0, 0);
            shadow.setAlphaF(kShadowOpacity / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawRoundedRect(box.translated(0, 2).adjusted(-2, -1, 2, 3), radius + 2, radius + 2);
        }
        QColor fill = Qt::transparent;
        if (selected)
            fill = highlight();
        else if (hovered)
            fill = m_theme.isDark() ? QColor(255, 255, 255, qRound(255 * kHoverOpacityDark))
                                    : m_theme.backgroundSecondary();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
        if (dropTarget || candidate) {
            QColor line = highlight();
            QPen pen(line, dropTarget ? kDropTargetLine : kDropCandidateLine);
            if (!dropTarget) {
                line.setAlphaF(kDropCandidateOpacity);
                pen.setColor(line);
                pen.setDashPattern({3.5 / kDropCandidateLine, 2.5 / kDropCandidateLine});
                pen.setCapStyle(Qt::FlatCap);
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, radius, radius);
        }
        const QColor ink = selected ? m_theme.accentInk() : m_theme.fgSecondary();
        double x = box.left() + kPadding;
        const auto tint = category.tint ? colorFromHexString(*category.tint) : std::nullopt;
        if (tint) {
            const QPointF centre(x + kDot / 2, 0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(*tint);
            painter.drawEllipse(centre, kDot / 2, kDot / 2);
            if (selected) {
                QColor ring = Qt::white;
                ring.setAlphaF(kRingOpacity);
                painter.setPen(QPen(ring, kRingWidth));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(centre, kDot / 2, kDot / 2);
            }
            x += kDot;
        } else {
            Symbols::paint(painter, QRectF(x, -kSymbolSize / 2, kSymbolSize, kSymbolSize), category.symbol,
                           ink);
            x += kSymbolSize;
        }
        x += kContentSpacing;
        painter.setPen(ink);
        painter.setFont(pillFont(selected));
        painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_model.categoryEditing().localizedName(category));
        painter.restore();
    }
}

} // namespace tulvo
