#include "panelview/CategoryTabBar.h"

#include "core/FilterCategory.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/CategoryTabActions.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/DragPreviewMorpher.h"
#include "panelview/InlineCategoryCreator.h"
#include "ui/PanelButtons.h"
#include "ui/PanelTooltip.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include <algorithm>

namespace tulvo {

using namespace CategoryTabRules;

namespace {

// The outline of a pill that takes dropped clips.
const QColor kTabDropOutline = QColor(30, 109, 255);
constexpr double kTabDropTargetLine = 2;
constexpr double kTabDropCandidateLine = 1.2;
constexpr double kTabDropCandidateOpacity = 0.65;
constexpr double kTabShadowOpacity = 0.22;
constexpr double kTabShadowRadius = 6;
constexpr double kTabShadowDown = 2;

} // namespace

CategoryTabBar::CategoryTabBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_tooltipAnchor(new QWidget(this))
{
    setObjectName(QStringLiteral("categoryTabBar"));
    setMouseTracking(true);
    setAcceptDrops(true);
    m_tooltipAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltipAnchor->show();
    m_tooltip = new PanelTooltip(m_tooltipAnchor);
    m_tooltip->setPlacement(PanelTooltipPlacement::below);
    m_tooltip->setAnchor(PanelTooltipAnchor::center);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &CategoryTabBar::refresh);
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &ClipboardPanelViewModel::dragOutChanged, this, [this] {
        if (!m_model.isDraggingOut()) m_dropTargetIndex.reset();
        update();
    });
    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this, &CategoryTabBar::syncEditor);
    refresh();
}

void CategoryTabBar::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_tooltip->setTheme(theme);
    if (m_editor) m_editor->setTheme(theme);
    update();
}

void CategoryTabBar::refresh()
{
    m_order = m_model.categoryEditing().visibleCategories();
    // A drag whose tab has gone ends without storing anything.
    if (m_drag && !valid(m_drag->startIndex)) m_drag.reset();
    if (m_hoveredIndex && !valid(*m_hoveredIndex)) setHovered(std::nullopt);
    if (m_dropTargetIndex && !valid(*m_dropTargetIndex)) m_dropTargetIndex.reset();
    syncEditor();
    updateGeometry();
    Q_EMIT contentWidthChanged();
    update();
}

QSize CategoryTabBar::sizeHint() const
{
    const int count = static_cast<int>(m_order.size());
    double width = count == 0 ? 0 : count * kWindowSlotStride - kSpacing;
    if (m_editor) width += m_editor->width() - kPillSide;
    return {qRound(std::max(0.0, width)), qRound(kPillSide)};
}

QRectF CategoryTabBar::pillRect(int index) const
{
    double x = index * kWindowSlotStride;
    // Pills after the editor make room for it.
    if (m_editor) {
        const auto& prompt = m_model.state().categories.categoryCreatePrompt;
        const auto edited = std::ranges::find(m_order, prompt ? prompt->editingCategoryID : std::nullopt,
                                              [](const FilterCategory& c) { return std::optional(c.id); });
        if (edited != m_order.end() && index > edited - m_order.begin()) x += m_editor->width() - kPillSide;
    }
    return {x, (height() - kPillSide) / 2, kPillSide, kPillSide};
}

double CategoryTabBar::pillOffset(int index) const
{
    return strideOffset(index, m_drag);
}

int CategoryTabBar::slotAt(double x) const
{
    return CategoryTabRules::slotAt(x, static_cast<int>(m_order.size()));
}

void CategoryTabBar::syncEditor()
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    // Only the layout on screen edits: the other display mode's editor would commit as well.
    const bool editsShownTab = prompt && prompt->editingCategoryID && isVisibleTo(window()) &&
                               std::ranges::any_of(m_order, [&](const FilterCategory& c) {
                                   return c.id == *prompt->editingCategoryID;
                               });
    if (m_editor && (!editsShownTab || m_editor->promptID() != prompt->id)) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (editsShownTab && !m_editor) {
        m_editor = new InlineCategoryCreator(m_model, m_texts, InlineCategoryCreator::Style::icon, this);
        m_editor->setTheme(m_theme);
        m_editor->show();
        m_drag.reset();
        setHovered(std::nullopt);
        m_press = PressTracker();
    }
    layoutEditor();
    updateGeometry();
    Q_EMIT contentWidthChanged();
    update();
}

void CategoryTabBar::layoutEditor()
{
    if (!m_editor) return;
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    const auto edited = std::ranges::find_if(
        m_order, [&](const FilterCategory& c) { return prompt && c.id == prompt->editingCategoryID; });
    const int index = static_cast<int>(edited - m_order.begin());
    m_editor->move(qRound(index * kWindowSlotStride), (height() - m_editor->height()) / 2);
}

void CategoryTabBar::setHovered(std::optional<int> index)
{
    if (index == m_hoveredIndex) return;
    m_hoveredIndex = index;
    if (index && valid(*index)) {
        m_tooltipAnchor->setGeometry(pillRect(*index).toRect());
        m_tooltip->setText(
            m_model.categoryEditing().localizedName(m_order[static_cast<std::size_t>(*index)]));
    }
    m_tooltip->setTrigger(index.has_value() && !m_drag);
    update();
}

void CategoryTabBar::setDropTarget(std::optional<int> index)
{
    if (index == m_dropTargetIndex) return;
    m_dropTargetIndex = index;
    if (m_morpher) m_morpher->setHoveringCategory(index.has_value());
    update();
}

bool CategoryTabBar::dropAcceptable(int index) const
{
    return category_tab_actions::dropAcceptable(m_model, m_order, index);
}

bool CategoryTabBar::dropClips(int index)
{
    return category_tab_actions::dropClips(m_model, m_order, index);
}

void CategoryTabBar::commitDrag()
{
    category_tab_actions::commitDrag(m_model, m_order, std::exchange(m_drag, std::nullopt));
    update();
}

void CategoryTabBar::mousePressEvent(QMouseEvent* event)
{
    if (editing() || event->button() != Qt::LeftButton) return;
    m_clickCount = 1;
    m_press.press(event->scenePosition().x());
    m_pressIndex = slotAt(event->position().x());
    event->accept();
}

void CategoryTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (editing() || event->button() != Qt::LeftButton) return;
    m_clickCount = 2;
    m_press.press(event->scenePosition().x());
    m_pressIndex = slotAt(event->position().x());
    event->accept();
}

void CategoryTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (editing()) return;
    if (m_press.pressed()) {
        if (const auto dx = m_press.move(event->scenePosition().x()); dx && valid(m_pressIndex)) {
            const int count = static_cast<int>(m_order.size());
            m_drag = TabDrag{m_pressIndex, strideTargetIndex(m_pressIndex, *dx, count), *dx};
            m_tooltip->setTrigger(false);
            update();
        }
        return;
    }
    setHovered(hoveredSlot(event->position().x(), rect().contains(event->position().toPoint()),
                           static_cast<int>(m_order.size())));
}

void CategoryTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (editing() || event->button() != Qt::LeftButton) return;
    const int index = slotAt(event->position().x());
    switch (m_press.release(m_clickCount)) {
    case PressEnd::dragEnd: commitDrag(); break;
    case PressEnd::select:
        if (valid(index)) m_model.selectCategory(m_order[static_cast<std::size_t>(index)].id);
        break;
    case PressEnd::doubleClick:
        if (valid(index))
            m_model.categoryEditing().requestEditCategory(m_order[static_cast<std::size_t>(index)].id);
        break;
    case PressEnd::none: break;
    }
    event->accept();
}

void CategoryTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = slotAt(event->pos().x());
    if (editing() || !valid(index)) {
        event->ignore();
        return;
    }
    QMenu* menu = CategoryTabMenu::make(m_model, m_texts, m_order[static_cast<std::size_t>(index)],
                                        CategoryTabMenu::AttributeStyle::icons, m_theme, this);
    menu->popup(event->globalPos());
    event->accept();
}

void CategoryTabBar::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void CategoryTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken whatever it carries; whether a pill takes it depends on the panel's own drag.
    if (editing()) return;
    event->accept();
    dragMoveEvent(static_cast<QDragMoveEvent*>(event));
}

void CategoryTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = slotAt(event->position().x());
    if (!editing() && dropAcceptable(index)) {
        setDropTarget(index);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        setDropTarget(std::nullopt);
        event->ignore();
    }
}

void CategoryTabBar::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTarget(std::nullopt);
}

void CategoryTabBar::dropEvent(QDropEvent* event)
{
    setDropTarget(std::nullopt);
    if (dropClips(slotAt(event->position().x()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CategoryTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    std::vector<int> paintOrder;
    for (int i = 0; i < static_cast<int>(m_order.size()); ++i)
        if (!(m_editor && prompt && prompt->editingCategoryID == m_order[static_cast<std::size_t>(i)].id))
            paintOrder.push_back(i);
    // The dragged pill stands above the rest, the hovered one above the others.
    std::ranges::stable_sort(paintOrder, [this](int a, int b) {
        const auto rank = [this](int i) {
            return m_drag && m_drag->startIndex == i ? 2 : m_hoveredIndex == i ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    for (int i : paintOrder) {
        const FilterCategory& category = m_order[static_cast<std::size_t>(i)];
        const bool dragged = m_drag && m_drag->startIndex == i;
        const bool dropTarget = m_dropTargetIndex == i;
        const bool hovered = dropTarget || (m_hoveredIndex == i && !m_drag);
        const double scale = dragged ? kDraggedScale : dropTarget ? kDropTargetScale : 1.0;
        const QRectF rest = pillRect(i).translated(pillOffset(i), 0);
        painter.save();
        painter.translate(rest.center());
        painter.scale(scale, scale);
        const QRectF box(-kPillSide / 2, -kPillSide / 2, kPillSide, kPillSide);
        if (dragged) {
            QColor shadow(0, 0, 0);
            for (int step = 1; step <= 3; ++step) {
                shadow.setAlphaF(kTabShadowOpacity / 3);
                const double grow = kTabShadowRadius * step / 3;
                painter.setPen(Qt::NoPen);
                painter.setBrush(shadow);
                painter.drawEllipse(
                    box.translated(0, kTabShadowDown).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2));
            }
        }
        PanelTabPillLabel label{category.symbol, m_model.selectedCategoryID() == category.id, hovered,
                                category.tint ? colorFromHexString(*category.tint) : std::nullopt};
        label.paint(painter, box, m_theme);
        if (dropTarget || (m_model.isDraggingOut() && category.isManual())) {
            QPen pen(kTabDropOutline, dropTarget ? kTabDropTargetLine : kTabDropCandidateLine);
            if (!dropTarget) {
                QColor faded = kTabDropOutline;
                faded.setAlphaF(kTabDropCandidateOpacity);
                pen.setColor(faded);
                pen.setDashPattern({3.5 / kTabDropCandidateLine, 2.5 / kTabDropCandidateLine});
                pen.setCapStyle(Qt::FlatCap);
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, kOutlineRadius, kOutlineRadius);
        }
        painter.restore();
    }
}

} // namespace tulvo
