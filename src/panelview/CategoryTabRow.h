#pragma once

// What the window's tab row and the bar's pill row share: the categories they show, a press that
// selects, double-clicks to edit or drags past the threshold to reorder, the right-click menu, the
// clips dropped on a pill, the in-place editor standing in the edited pill's place and the pill
// motions, aimed on every paint. A row gives its geometry (where each pill rests, which pill a point
// falls on, where a dragged pill lands), keeps its own hover and drop-target state and paints a pill.

#include "panel/CategoryTabRules.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/InlineCategoryCreator.h"
#include "panelview/TabPillMotion.h"
#include "ui/PanelTheme.h"

#include <QPen>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace tulvo {

class ClipboardPanelViewModel;
class DragPreviewMorpher;
class Localizer;
struct FilterCategory;

class CategoryTabRow : public QWidget {
    Q_OBJECT

public:
    // How a row edits, what its menu offers and how far its pills grow while dragged or dropped on.
    struct Look {
        InlineCategoryCreator::Style editorStyle;
        CategoryTabMenu::AttributeStyle menuStyle;
        double draggedScale;
        double dropTargetScale;
    };

    virtual void setTheme(const PanelTheme& theme);
    // Told when a drag of clips rests over a pill or leaves it (may be none).
    void setDragMorpher(DragPreviewMorpher* morpher) { m_morpher = morpher; }
    // Follows the categories, the selection and the in-place editor.
    void refresh();

    const std::vector<FilterCategory>& order() const { return m_order; }
    const std::optional<CategoryTabRules::TabDrag>& drag() const { return m_drag; }
    // The editor standing in a pill's place, while a category is edited.
    InlineCategoryCreator* editor() const { return m_editor; }
    // The frame of the pill at `index` at rest, in the row's coordinates.
    virtual QRectF pillRect(int index) const = 0;
    // The horizontal shift of the pill at `index` while a drag runs.
    virtual double pillOffset(int index) const = 0;

    // The drop of dragged clips on the pill at `index`: true when clips were filed under it.
    bool dropClips(int index);
    // Whether dragged clips may be dropped at `index`.
    bool dropAcceptable(int index) const;

Q_SIGNALS:
    void contentWidthChanged();

protected:
    CategoryTabRow(ClipboardPanelViewModel& model, const Localizer* texts, Look look, QWidget* parent);

    // The pill a press, a right click or a drop at `point` is meant for.
    virtual std::optional<int> indexAt(const QPointF& point) const = 0;
    // The pill a left release at `point` acts on; none to leave the release alone.
    virtual std::optional<int> releasedIndex(const QPointF& point) const = 0;
    // Where the pill pressed at `start` lands after travelling `dx`.
    virtual int dragTargetIndex(int start, double dx) const = 0;
    // Whether the row takes presses, right clicks and dragged clips now.
    virtual bool acceptsGestures() const { return true; }
    // The pointer rests at `point` with no button held.
    virtual void hoverAt(const QPointF& point) = 0;
    virtual bool hovered(int index) const = 0;
    // Whether the hovered pill is painted above its neighbours.
    virtual bool raisedByHover(int index) const { return hovered(index) && !m_drag; }
    // Whether the pill shows its hovered look.
    virtual bool hoverLook(int index) const { return hovered(index) && !m_drag; }
    virtual bool dropTarget(int index) const = 0;
    // Stores the pill that would take the dropped clips; false when it did not change.
    virtual bool storeDropTarget(std::optional<int> index) = 0;
    // A drag reached the threshold or moved on.
    virtual void dragMoved() {}
    // The categories were read anew into order().
    virtual void orderChanged() {}
    // The editor was just opened; it is placed next.
    virtual void editorOpened() {}
    // The edited pill makes room for the editor before it is placed there.
    virtual void fitEditor(int /*edited*/) {}
    // Whether an editor stays while the row is hidden.
    virtual bool keepsHiddenEditor() const { return false; }
    // Paints the pill at `index` into `box`, centred on the origin of the painter.
    virtual void paintPill(QPainter& painter, int index, const QRectF& box, const TabPillMotion& motion) = 0;

    bool valid(int index) const { return index >= 0 && index < static_cast<int>(m_order.size()); }
    bool editing() const { return m_editor != nullptr; }
    // The index of the category being edited in place, or -1.
    int editedIndex() const;
    void setDropTarget(std::optional<int> index);
    void syncEditor();
    // The outline of a pill that takes dropped clips (`target`) or may take them.
    static QPen dropOutline(QColor colour, bool target);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    std::vector<FilterCategory> m_order;
    std::optional<CategoryTabRules::TabDrag> m_drag;
    CategoryTabRules::PressTracker m_press;
    QPointer<InlineCategoryCreator> m_editor;
    DragPreviewMorpher* m_morpher = nullptr;
    // The pill the held button went down on.
    std::optional<int> m_pressIndex;

private:
    void press(QMouseEvent* event, int clickCount);
    void commitDrag();

    Look m_look;
    int m_clickCount = 1;
    TabPillMotions m_motions{this};
};

} // namespace tulvo
