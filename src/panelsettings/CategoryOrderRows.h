#pragma once

// The rows of the category table in the clipboard settings: the header line with the titles of the
// fixed columns, and the painted row of one category (drag handle, icon and name, type, clip count,
// size, and the visibility, edit and delete slots). Header and rows are laid out from the trailing
// edge with the same widths, so the columns line up and a narrower table shortens only the names.
//
// A row decides from its category alone which actions it offers; it changes nothing itself (the
// table's view reports the clicks).

#include "core/FilterCategory.h"
#include "core/HistoryMaintenance.h"

#include <QMetaType>
#include <QRectF>
#include <QStyledItemDelegate>
#include <QWidget>

#include <array>
#include <optional>

namespace tulvo {

class Localizer;

namespace categoryrows {
inline constexpr int kTypeWidth = 56;
inline constexpr int kCountWidth = 54;
inline constexpr int kSizeWidth = 84;
inline constexpr int kActionsWidth = 92;
inline constexpr int kSpacing = 10;
inline constexpr int kHorizontalInset = 12;
inline constexpr int kMinimumGap = 8;
inline constexpr int kSlotSize = 22;
inline constexpr int kHandleWidth = 12;
inline constexpr int kRowHeight = 32;
inline constexpr int kHeaderVerticalInset = 6;
inline constexpr double kHiddenOpacity = 0.55;
inline constexpr double kStripeOpacity = 0.035;
inline constexpr double kHeaderFillOpacity = 0.03;
} // namespace categoryrows

// The places of a row's parts in the row's rectangle (the header uses the same columns).
struct CategoryRowLayout {
    QRectF handle;
    QRectF name;
    QRectF type;
    QRectF count;
    QRectF size;
    QRectF actions;
    // Visibility, edit, delete.
    std::array<QRectF, 3> slots;
};
CategoryRowLayout categoryRowLayout(const QRectF& row);

enum class CategoryRowAction { toggleHidden, edit, remove };

// What one action slot of a row shows and does.
struct CategoryRowSlot {
    enum class Ink { accent, secondary, quaternary, label };
    QString symbol;
    Ink ink = Ink::label;
    // A localization key; empty: no tooltip.
    QString tooltipKey;
    // Whether a click on it is an action (the always-shown glyph and a forbidden delete are not).
    bool clickable = true;
    // A forbidden delete keeps its place but draws nothing.
    bool drawn = true;
    bool operator==(const CategoryRowSlot&) const = default;
};
// Visibility, edit and delete, in that order.
std::array<CategoryRowSlot, 3> categoryRowSlots(const FilterCategory& category);
CategoryRowAction categoryRowAction(int slot);

// The type column: "—" for the all category, else snippets, manual or automatic.
QString categoryTypeText(const FilterCategory& category, const Localizer& texts);
// "—" until the statistics are loaded, then the plain count and the formatted size.
QString categoryCountText(const std::optional<ClipStoreStats>& stats);
QString categorySizeText(const std::optional<ClipStoreStats>& stats);

// What a row draws, as the table's model hands it over (role kCategoryRowRole).
struct CategoryRowData {
    FilterCategory category;
    QString displayName;
    std::optional<ClipStoreStats> stats;
};
inline constexpr int kCategoryRowRole = Qt::UserRole + 1;

class CategoryColumnsHeader : public QWidget {
    Q_OBJECT
public:
    explicit CategoryColumnsHeader(const Localizer& texts, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Localizer& m_texts;
};

// Paints the rows of the table; the view tells it which slot the pointer is over.
class CategoryOrderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CategoryOrderRowDelegate(const Localizer& texts, QObject* parent = nullptr);

    void setHover(int row, int slot, bool pressed);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const Localizer& m_texts;
    int m_hoverRow = -1;
    int m_hoverSlot = -1;
    bool m_pressed = false;
};

} // namespace tulvo

Q_DECLARE_METATYPE(tulvo::CategoryRowData)
