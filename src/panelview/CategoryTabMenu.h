#pragma once

// The menu a right click on a category tab opens, in the window's tab row and in the bar's alike:
// rename, delete (after a confirmation), a colour or symbol picker laid into the menu, the visible
// tabs and the way to the category settings. It is built anew on every right click from the stored
// categories; every change goes through the panel view model.

#include "core/FilterCategory.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;

namespace CategoryTabMenu {

// The bar's pills show a colour dot, the window's pills a symbol.
enum class AttributeStyle { colors, icons };

inline constexpr double kPickerWidth = 232;
inline constexpr double kColorPickerHeight = 36;
inline constexpr double kIconPickerHeight = 66;

// Asks whether to delete: the title and message; true to delete.
using Confirm = std::function<bool(const QString& title, const QString& message)>;

// The menu for `category` (not shown yet; it deletes itself once closed). Without `confirm` the
// deletion asks in a message box over `parent`.
QMenu* make(ClipboardPanelViewModel& model, const Localizer* texts, const FilterCategory& category,
            AttributeStyle style, const PanelTheme& theme, QWidget* parent, Confirm confirm = {});

// Deletes the category once `confirm` agrees; the panel counts as showing a dialog meanwhile. A
// category that has gone asks nothing.
void confirmDelete(ClipboardPanelViewModel& model, const Localizer* texts, const QString& categoryID,
                   const Confirm& confirm);

} // namespace CategoryTabMenu

// The picker inside the menu: eight colour dots in a row, or twelve symbols in two rows of six.
// Choosing one stores it on the category and closes the menu; for a category that has gone a choice
// does nothing.
class CategoryAttributePicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHorizontalPadding = 10;
    static constexpr double kVerticalPadding = 6;
    static constexpr double kDot = 16;
    static constexpr double kCell = 24;
    static constexpr double kColumnSpacing = 4;
    static constexpr double kRowSpacing = 6;
    static constexpr int kColumns = 6;

    CategoryAttributePicker(ClipboardPanelViewModel& model, QString categoryID,
                            CategoryTabMenu::AttributeStyle style, std::function<void()> dismiss,
                            QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    int entryCount() const;
    // The centre of an entry, in the picker's coordinates.
    QPointF entryCentre(int index) const;
    // The entry under the point; -1 for none.
    int entryAt(const QPointF& point) const;
    // Whether the entry is the category's current colour or symbol.
    bool isCurrent(int index) const;
    void choose(int index);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<FilterCategory> category() const;

    ClipboardPanelViewModel& m_model;
    QString m_categoryID;
    CategoryTabMenu::AttributeStyle m_style;
    std::function<void()> m_dismiss;
    PanelTheme m_theme;
    int m_hovered = -1;
};

} // namespace tulvo
