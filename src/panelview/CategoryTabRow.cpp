#include "panelview/CategoryTabRow.h"

#include "core/FilterCategory.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/CategoryTabActions.h"
#include "panelview/DragPreviewMorpher.h"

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

constexpr double kDropTargetLine = 2;
constexpr double kDropCandidateLine = 1.2;
constexpr double kDropCandidateOpacity = 0.65;

} // namespace

CategoryTabRow::CategoryTabRow(ClipboardPanelViewModel& model, const Localizer* texts, Look look,
                               QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_look(look)
{
    setMouseTracking(true);
    setAcceptDrops(true);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &CategoryTabRow::refresh);
    connect(&m_model, &ClipboardPanelViewModel::dragOutChanged, this, [this] {
        if (!m_model.isDraggingOut()) storeDropTarget(std::nullopt);
        update();
    });
    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this, &CategoryTabRow::syncEditor);
}

void CategoryTabRow::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    if (m_editor) m_editor->setTheme(theme);
    update();
}

void CategoryTabRow::refresh()
{
    m_order = m_model.categoryEditing().visibleCategories();
    orderChanged();
    // A drag whose pill has gone ends without storing anything.
    if (m_drag && !valid(m_drag->startIndex)) m_drag.reset();
    syncEditor();
}

int CategoryTabRow::editedIndex() const
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    if (!prompt || !prompt->editingCategoryID) return -1;
    const auto found = std::ranges::find(m_order, *prompt->editingCategoryID, &FilterCategory::id);
    return found == m_order.end() ? -1 : static_cast<int>(found - m_order.begin());
}

void CategoryTabRow::syncEditor()
{
    const auto& prompt = m_model.state().categories.categoryCreatePrompt;
    const int edited = editedIndex();
    // Only the layout on screen edits: the other display mode's editor would commit as well.
    const bool shown = isVisibleTo(window());
    if (m_editor && (edited < 0 || (!shown && !keepsHiddenEditor()) || m_editor->promptID() != prompt->id)) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (edited >= 0 && !m_editor && shown) {
        m_editor = new InlineCategoryCreator(m_model, m_texts, m_look.editorStyle, this);
        m_editor->setTheme(m_theme);
        m_editor->show();
        editorOpened();
    }
    if (m_editor) {
        fitEditor(edited);
        m_editor->move(qRound(pillRect(edited).x()), (height() - m_editor->height()) / 2);
    }
    updateGeometry();
    Q_EMIT contentWidthChanged();
    update();
}

void CategoryTabRow::setDropTarget(std::optional<int> index)
{
    if (!storeDropTarget(index)) return;
    if (m_morpher) m_morpher->setHoveringCategory(index.has_value());
    update();
}

bool CategoryTabRow::dropAcceptable(int index) const
{
    return category_tab_actions::dropAcceptable(m_model, m_order, index);
}

bool CategoryTabRow::dropClips(int index)
{
    return category_tab_actions::dropClips(m_model, m_order, index);
}

void CategoryTabRow::commitDrag()
{
    category_tab_actions::commitDrag(m_model, m_order, std::exchange(m_drag, std::nullopt));
    update();
}

QPen CategoryTabRow::dropOutline(QColor colour, bool target)
{
    QPen pen(colour, target ? kDropTargetLine : kDropCandidateLine);
    if (!target) {
        colour.setAlphaF(kDropCandidateOpacity);
        pen.setColor(colour);
        pen.setDashPattern({3.5 / kDropCandidateLine, 2.5 / kDropCandidateLine});
        pen.setCapStyle(Qt::FlatCap);
    }
    return pen;
}

void CategoryTabRow::press(QMouseEvent* event, int clickCount)
{
    if (!acceptsGestures() || event->button() != Qt::LeftButton) return;
    m_pressIndex = indexAt(event->position());
    if (!m_pressIndex) return;
    m_clickCount = clickCount;
    m_press.press(event->scenePosition().x());
    event->accept();
}

void CategoryTabRow::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

void CategoryTabRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, 2);
}

void CategoryTabRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!acceptsGestures()) return;
    if (m_press.pressed() && m_pressIndex) {
        if (const auto dx = m_press.move(event->scenePosition().x()); dx && valid(*m_pressIndex)) {
            m_drag = TabDrag{*m_pressIndex, dragTargetIndex(*m_pressIndex, *dx), *dx};
            dragMoved();
            update();
        }
        return;
    }
    hoverAt(event->position());
}

void CategoryTabRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!acceptsGestures() || event->button() != Qt::LeftButton) return;
    const auto index = releasedIndex(event->position());
    if (!index) return;
    const PressEnd end = m_press.release(m_clickCount);
    m_pressIndex.reset();
    switch (end) {
    case PressEnd::dragEnd: commitDrag(); break;
    case PressEnd::select:
        if (valid(*index)) m_model.selectCategory(m_order[static_cast<std::size_t>(*index)].id);
        break;
    case PressEnd::doubleClick:
        if (valid(*index))
            m_model.categoryEditing().requestEditCategory(m_order[static_cast<std::size_t>(*index)].id);
        break;
    case PressEnd::none: break;
    }
    event->accept();
}

void CategoryTabRow::contextMenuEvent(QContextMenuEvent* event)
{
    const auto index = indexAt(event->pos());
    if (!acceptsGestures() || !index || !valid(*index)) {
        event->ignore();
        return;
    }
    QMenu* menu = CategoryTabMenu::make(m_model, m_texts, m_order[static_cast<std::size_t>(*index)],
                                        m_look.menuStyle, m_theme, this);
    menu->popup(event->globalPos());
    event->accept();
}

void CategoryTabRow::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken whatever it carries; whether a pill takes it depends on the panel's own drag.
    if (!acceptsGestures()) return;
    event->accept();
    dragMoveEvent(static_cast<QDragMoveEvent*>(event));
}

void CategoryTabRow::dragMoveEvent(QDragMoveEvent* event)
{
    const auto index = indexAt(event->position());
    if (acceptsGestures() && index && dropAcceptable(*index)) {
        setDropTarget(index);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        setDropTarget(std::nullopt);
        event->ignore();
    }
}

void CategoryTabRow::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTarget(std::nullopt);
}

void CategoryTabRow::dropEvent(QDropEvent* event)
{
    setDropTarget(std::nullopt);
    const auto index = indexAt(event->position());
    if (index && dropClips(*index)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CategoryTabRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int edited = m_editor ? editedIndex() : -1;
    std::vector<int> paintOrder;
    for (int i = 0; i < static_cast<int>(m_order.size()); ++i)
        if (i != edited) paintOrder.push_back(i);
    // The dragged pill stands above the rest, the hovered one above the others.
    std::ranges::stable_sort(paintOrder, [this](int a, int b) {
        const auto rank = [this](int i) {
            return m_drag && m_drag->startIndex == i ? 2 : raisedByHover(i) ? 1 : 0;
        };
        return rank(a) < rank(b);
    });
    std::vector<TabPillTarget> targets;
    for (int i : paintOrder)
        targets.push_back({m_order[static_cast<std::size_t>(i)].id, pillRect(i).x() + pillOffset(i),
                           m_drag && m_drag->startIndex == i, dropTarget(i), hoverLook(i)});
    m_motions.aim(targets);
    for (int i : paintOrder) {
        const TabPillMotion& motion = m_motions.motion(m_order[static_cast<std::size_t>(i)].id);
        const double scale = TabPillMotions::scale(motion, m_look.draggedScale, m_look.dropTargetScale);
        QRectF rest = pillRect(i);
        rest.moveLeft(motion.x.value());
        painter.save();
        painter.translate(rest.center());
        painter.scale(scale, scale);
        paintPill(painter, i, QRectF(-rest.width() / 2, -rest.height() / 2, rest.width(), rest.height()),
                  motion);
        painter.restore();
    }
}

} // namespace tulvo
