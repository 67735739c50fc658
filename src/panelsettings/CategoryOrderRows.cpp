#include "panelsettings/CategoryOrderRows.h"

#include "core/ByteCount.h"
#include "localization/Localizer.h"
#include "panelsettings/CategoryIconTintPickers.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QPainter>

namespace tulvo {

using namespace settingskit;
using namespace categoryrows;

namespace {

constexpr double kHandleSymbolSize = 12;
constexpr double kRowSymbolSize = 13;
constexpr double kSlotRadius = 6;
constexpr double kSlotHoverOpacity = 0.07;
constexpr double kSlotPressedOpacity = 0.14;
constexpr double kTertiaryOpacity = 0.5;
constexpr double kQuaternaryOpacity = 0.3;
constexpr int kIconTextGap = 6;
constexpr int kCaption2PixelSize = 10;
const QString kDash = QStringLiteral("\u2014");

QFont caption2Font()
{
    QFont font = captionFont();
    font.setPixelSize(kCaption2PixelSize);
    return font;
}

QColor inkColor(CategoryRowSlot::Ink ink, const QWidget* widget, const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Text);
    switch (ink) {
    case CategoryRowSlot::Ink::accent: return palette.color(QPalette::Highlight);
    case CategoryRowSlot::Ink::secondary: return palette.color(QPalette::PlaceholderText);
    case CategoryRowSlot::Ink::quaternary: return withOpacity(text, kQuaternaryOpacity);
    case CategoryRowSlot::Ink::label: break;
    }
    (void)widget;
    return text;
}

QRectF centredSquare(const QRectF& frame, double side)
{
    return {frame.center().x() - side / 2, frame.center().y() - side / 2, side, side};
}

} // namespace

CategoryRowLayout categoryRowLayout(const QRectF& row)
{
    CategoryRowLayout layout;
    const double top = row.top();
    const double height = row.height();
    double right = row.right() - kHorizontalInset;
    auto column = [&](double width) {
        const QRectF frame(right - width, top, width, height);
        right = frame.left() - kSpacing;
        return frame;
    };
    layout.actions = column(kActionsWidth);
    layout.size = column(kSizeWidth);
    layout.count = column(kCountWidth);
    layout.type = column(kTypeWidth);
    const double left = row.left() + kHorizontalInset;
    layout.handle = QRectF(left, top, kHandleWidth, height);
    // Between the name and the type: the gap of at least 8 with the spacing on both of its sides.
    const double nameLeft = layout.handle.right() + kSpacing;
    const double nameRight = layout.type.left() - kSpacing - kMinimumGap - kSpacing;
    layout.name = QRectF(nameLeft, top, std::max(0.0, nameRight - nameLeft), height);
    // The three slots stand at the trailing end of the actions column.
    double slotRight = layout.actions.right();
    for (int slot = 2; slot >= 0; --slot) {
        layout.slots[std::size_t(slot)] =
            QRectF(slotRight - kSlotSize, top + (height - kSlotSize) / 2, kSlotSize, kSlotSize);
        slotRight -= kSlotSize + kSpacing;
    }
    return layout;
}

std::array<CategoryRowSlot, 3> categoryRowSlots(const FilterCategory& category)
{
    using Ink = CategoryRowSlot::Ink;
    CategoryRowSlot visibility;
    if (!category.canHide())
        visibility = {QStringLiteral("eye"), Ink::quaternary, QStringLiteral("categories.alwaysShown"), false,
                      true};
    else if (category.isHidden)
        visibility = {QStringLiteral("eye.slash"), Ink::secondary, QStringLiteral("categories.showInPanel"),
                      true, true};
    else
        visibility = {QStringLiteral("eye"), Ink::accent, QStringLiteral("categories.hideFromPanel"), true,
                      true};
    const CategoryRowSlot edit{QStringLiteral("pencil"), Ink::label, QStringLiteral("categories.edit"), true,
                               true};
    const bool deletable = category.canDelete();
    const CategoryRowSlot remove{QStringLiteral("trash"), Ink::secondary,
                                 deletable ? QStringLiteral("categories.delete") : QString(), deletable,
                                 deletable};
    return {visibility, edit, remove};
}

CategoryRowAction categoryRowAction(int slot)
{
    switch (slot) {
    case 0: return CategoryRowAction::toggleHidden;
    case 1: return CategoryRowAction::edit;
    default: return CategoryRowAction::remove;
    }
}

QString categoryTypeText(const FilterCategory& category, const Localizer& texts)
{
    if (category.id == FilterCategory::BuiltinID::all) return kDash;
    if (category.id == FilterCategory::BuiltinID::snippets)
        return texts.string(QStringLiteral("tab.snippets"));
    if (category.isManual()) return texts.string(QStringLiteral("categories.type.manual"));
    return texts.string(QStringLiteral("categories.type.auto"));
}

QString categoryCountText(const std::optional<ClipStoreStats>& stats)
{
    return stats ? QString::number(stats->count) : kDash;
}

QString categorySizeText(const std::optional<ClipStoreStats>& stats)
{
    return stats ? ByteCount::format(stats->byteSize) : kDash;
}

// --- Header ---

CategoryColumnsHeader::CategoryColumnsHeader(const Localizer& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CategoryColumnsHeader::sizeHint() const
{
    const int height = QFontMetrics(caption2Font()).height() + 2 * kHeaderVerticalInset;
    return {minimumSizeHint().width(), height};
}

QSize CategoryColumnsHeader::minimumSizeHint() const
{
    const int fixed =
        kTypeWidth + kCountWidth + kSizeWidth + kActionsWidth + 4 * kSpacing + 2 * kHorizontalInset;
    return {fixed, QFontMetrics(caption2Font()).height() + 2 * kHeaderVerticalInset};
}

void CategoryColumnsHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(primary(*this), kHeaderFillOpacity));
    painter.setFont(caption2Font());
    painter.setPen(secondary(*this));
    const CategoryRowLayout layout = categoryRowLayout(QRectF(rect()));
    auto title = [&](const QRectF& frame, const char* key, Qt::Alignment alignment) {
        const QString text = m_texts.string(QString::fromLatin1(key));
        painter.drawText(frame, alignment | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(frame.width())));
    };
    title(layout.type, "categories.col.type", Qt::AlignHCenter);
    title(layout.count, "categories.col.count", Qt::AlignRight);
    title(layout.size, "categories.col.size", Qt::AlignRight);
    title(layout.actions, "categories.col.actions", Qt::AlignHCenter);
}

// --- Rows ---

CategoryOrderRowDelegate::CategoryOrderRowDelegate(const Localizer& texts, QObject* parent)
    : QStyledItemDelegate(parent), m_texts(texts)
{
}

void CategoryOrderRowDelegate::setHover(int row, int slot, bool pressed)
{
    m_hoverRow = row;
    m_hoverSlot = slot;
    m_pressed = pressed;
}

QSize CategoryOrderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void CategoryOrderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const auto data = index.data(kCategoryRowRole).value<CategoryRowData>();
    const QPalette& palette = option.palette;
    const QColor text = palette.color(QPalette::Text);
    const QColor secondaryText = palette.color(QPalette::PlaceholderText);
    const QWidget* widget = option.widget;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Every other row is striped, the second one first.
    if (index.row() % 2 == 1) painter->fillRect(option.rect, withOpacity(text, kStripeOpacity));
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    if (current) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(palette.color(QPalette::Highlight), 0.12));
        painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 6, 6);
    }
    if (data.category.isHidden) painter->setOpacity(kHiddenOpacity);
    const CategoryRowLayout layout = categoryRowLayout(QRectF(option.rect));

    Symbols::paint(*painter, centredSquare(layout.handle, kHandleSymbolSize),
                   QStringLiteral("line.3.horizontal"), withOpacity(text, kTertiaryOpacity));

    // A tint that is missing or does not parse leaves the icon in the label colour.
    const QColor iconColor = categoryTintColor(data.category.tint, text);
    const QRectF icon(layout.name.left(), layout.name.center().y() - kRowSymbolSize / 2, kRowSymbolSize,
                      kRowSymbolSize);
    Symbols::paint(*painter, icon, data.category.symbol, iconColor);
    painter->setFont(bodyFont());
    painter->setPen(text);
    const QRectF nameText = layout.name.adjusted(kRowSymbolSize + kIconTextGap, 0, 0, 0);
    painter->drawText(nameText, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(data.displayName, Qt::ElideRight,
                                                        std::max(0, int(nameText.width()))));

    painter->setPen(secondaryText);
    // The caption size, so the longest type fits its narrow column.
    painter->setFont(captionFont());
    painter->drawText(layout.type, Qt::AlignHCenter | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(categoryTypeText(data.category, m_texts),
                                                        Qt::ElideRight, int(layout.type.width())));
    painter->setFont(bodyFont());
    painter->setPen(text);
    painter->drawText(layout.count, Qt::AlignRight | Qt::AlignVCenter, categoryCountText(data.stats));
    painter->setPen(secondaryText);
    painter->drawText(layout.size, Qt::AlignRight | Qt::AlignVCenter, categorySizeText(data.stats));

    const auto slots = categoryRowSlots(data.category);
    for (int slot = 0; slot < 3; ++slot) {
        const CategoryRowSlot& look = slots[std::size_t(slot)];
        if (!look.drawn) continue;
        const QRectF frame = layout.slots[std::size_t(slot)];
        if (look.clickable && index.row() == m_hoverRow && slot == m_hoverSlot) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(text, m_pressed ? kSlotPressedOpacity : kSlotHoverOpacity));
            painter->drawRoundedRect(frame, kSlotRadius, kSlotRadius);
        }
        Symbols::paint(*painter, centredSquare(frame, kRowSymbolSize), look.symbol,
                       inkColor(look.ink, widget, palette));
    }
    painter->restore();
}

} // namespace tulvo
