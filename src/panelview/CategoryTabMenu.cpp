#include "panelview/CategoryTabMenu.h"

#include "core/CommandRegistry.h"
#include "panel/CategoryCreatorRules.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panelview/ChromeText.h"
#include "panelview/PanelMenuStyle.h"
#include "ui/SymbolRegistry.h"

#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr double kMenuSymbolPoints = 14;
constexpr double kPickerRingWidth = 2;
constexpr double kPickerRingOutset = 3;
constexpr double kPickerHoverScale = 1.18;
constexpr double kPickerCellRadius = 6;
constexpr double kPickerHitOutset = 4;

QIcon symbolIcon(const QString& name, const QColor& color)
{
    const QImage image = Symbols::image(name, kMenuSymbolPoints, 2.0, color);
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

QString menuText(const Localizer* texts, const char* key)
{
    return chrome_text::text(texts, QString::fromLatin1(key));
}

std::optional<FilterCategory> findCategory(const ClipboardPanelViewModel& model, const QString& id)
{
    const auto& categories = model.settings().categories;
    const auto found = std::ranges::find(categories, id, &FilterCategory::id);
    if (found == categories.end()) return std::nullopt;
    return *found;
}

bool askInMessageBox(QWidget* parent, const QString& title, const QString& message, const Localizer* texts)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    QPushButton* remove = box.addButton(menuText(texts, "common.delete"), QMessageBox::DestructiveRole);
    box.addButton(menuText(texts, "common.cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    box.exec();
    return box.clickedButton() == remove;
}

} // namespace

// ---- CategoryAttributePicker

CategoryAttributePicker::CategoryAttributePicker(ClipboardPanelViewModel& model, QString categoryID,
                                                 CategoryTabMenu::AttributeStyle style,
                                                 std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), m_model(model), m_categoryID(std::move(categoryID)), m_style(style),
      m_dismiss(std::move(dismiss))
{
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize CategoryAttributePicker::sizeHint() const
{
    const double height = m_style == CategoryTabMenu::AttributeStyle::colors
                              ? CategoryTabMenu::kColorPickerHeight
                              : CategoryTabMenu::kIconPickerHeight;
    return {qRound(CategoryTabMenu::kPickerWidth), qRound(height)};
}

void CategoryAttributePicker::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    update();
}

int CategoryAttributePicker::entryCount() const
{
    return m_style == CategoryTabMenu::AttributeStyle::colors
               ? static_cast<int>(CategoryCreatorRules::kPalette.size())
               : static_cast<int>(CategoryCreatorRules::kIcons.size());
}

QPointF CategoryAttributePicker::entryCentre(int index) const
{
    const double inner = width() - 2 * kHorizontalPadding;
    if (m_style == CategoryTabMenu::AttributeStyle::colors) {
        const double share = inner / entryCount();
        return {kHorizontalPadding + share * (index + 0.5), height() / 2.0};
    }
    const double column = (inner - (kColumns - 1) * kColumnSpacing) / kColumns;
    const int row = index / kColumns;
    const int col = index % kColumns;
    return {kHorizontalPadding + col * (column + kColumnSpacing) + column / 2,
            kVerticalPadding + row * (kCell + kRowSpacing) + kCell / 2};
}

int CategoryAttributePicker::entryAt(const QPointF& point) const
{
    const double reach =
        m_style == CategoryTabMenu::AttributeStyle::colors ? kDot / 2 + kPickerHitOutset : kCell / 2;
    for (int i = 0; i < entryCount(); ++i) {
        const QPointF d = point - entryCentre(i);
        const bool inside = m_style == CategoryTabMenu::AttributeStyle::colors
                                ? std::hypot(d.x(), d.y()) <= reach
                                : std::abs(d.x()) <= reach && std::abs(d.y()) <= reach;
        if (inside) return i;
    }
    return -1;
}

std::optional<FilterCategory> CategoryAttributePicker::category() const
{
    return findCategory(m_model, m_categoryID);
}

bool CategoryAttributePicker::isCurrent(int index) const
{
    const auto current = category();
    if (!current) return false;
    if (m_style == CategoryTabMenu::AttributeStyle::colors)
        return CategoryCreatorRules::sameTint(
            current->tint, CategoryCreatorRules::kPalette[static_cast<std::size_t>(index)]);
    return current->symbol == CategoryCreatorRules::kIcons[static_cast<std::size_t>(index)];
}

void CategoryAttributePicker::choose(int index)
{
    const auto current = category();
    if (!current || index < 0 || index >= entryCount()) return;
    const auto i = static_cast<std::size_t>(index);
    if (m_style == CategoryTabMenu::AttributeStyle::colors)
        m_model.categoryEditing().updateCategoryDefinition(m_categoryID, current->name, current->symbol,
                                                           CategoryCreatorRules::kPalette[i].toString());
    else
        m_model.categoryEditing().updateCategoryDefinition(
            m_categoryID, current->name, CategoryCreatorRules::kIcons[i].toString(), current->tint);
    if (m_dismiss) m_dismiss();
}

void CategoryAttributePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < entryCount(); ++i) {
        const QPointF centre = entryCentre(i);
        const bool current = isCurrent(i);
        const bool hovered = m_hovered == i;
        if (m_style == CategoryTabMenu::AttributeStyle::colors) {
            const auto entry = CategoryCreatorRules::kPalette[static_cast<std::size_t>(i)].toString();
            const double radius = kDot / 2 * (hovered ? kPickerHoverScale : 1.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorFromHexString(entry).value_or(QColor(Qt::gray)));
            painter.drawEllipse(centre, radius, radius);
            if (current || hovered) {
                QColor ring = m_theme.fgPrimary();
                ring.setAlphaF(current ? 0.65 : 0.35);
                painter.setPen(QPen(ring, kPickerRingWidth));
                painter.setBrush(Qt::NoBrush);
                const double ringRadius = radius + kPickerRingOutset - kPickerRingWidth / 2;
                painter.drawEllipse(centre, ringRadius, ringRadius);
            }
        } else {
            const QRectF cell(centre.x() - kCell / 2, centre.y() - kCell / 2, kCell, kCell);
            if (current || hovered) {
                QColor fill = m_theme.fgPrimary();
                fill.setAlphaF(current ? 0.14 : 0.08);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(cell, kPickerCellRadius, kPickerCellRadius);
            }
            const auto icon = CategoryCreatorRules::kIcons[static_cast<std::size_t>(i)].toString();
            Symbols::paint(painter, cell.adjusted(6, 6, -6, -6), icon,
                           current || hovered ? m_theme.fgPrimary() : m_theme.fgSecondary());
        }
    }
}

void CategoryAttributePicker::mouseMoveEvent(QMouseEvent* event)
{
    const int hovered = entryAt(event->position());
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    update();
}

void CategoryAttributePicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    choose(entryAt(event->position()));
}

void CategoryAttributePicker::leaveEvent(QEvent*)
{
    m_hovered = -1;
    update();
}

// ---- CategoryTabMenu

namespace CategoryTabMenu {

void confirmDelete(ClipboardPanelViewModel& model, const Localizer* texts, const QString& categoryID,
                   const Confirm& confirm)
{
    const auto category = findCategory(model, categoryID);
    if (!category) return;
    const char* messageKey = category->isBuiltin    ? "categories.delete.builtinMsg"
                             : category->isManual() ? "categories.delete.manualMsg"
                                                    : "categories.delete.customMsg";
    const QString shownName = model.categoryEditing().localizedName(*category);
    const QString message =
        texts ? texts->text(QString::fromLatin1(messageKey), shownName) : QString::fromLatin1(messageKey);
    model.setSavePanelOpen(true);
    const bool agreed = confirm(menuText(texts, "categories.deleteConfirm.title"), message);
    model.setSavePanelOpen(false);
    if (agreed) model.categoryEditing().deleteCategory(categoryID);
}

QMenu* make(ClipboardPanelViewModel& model, const Localizer* texts, const FilterCategory& category,
            AttributeStyle style, const PanelTheme& theme, QWidget* parent, Confirm confirm)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("categoryTabMenu"));
    const QColor ink = theme.fgPrimary();
    const QString id = category.id;
    ClipboardPanelViewModel* target = &model;

    QAction* rename =
        menu->addAction(symbolIcon(QStringLiteral("pencil"), ink), menuText(texts, "category.menu.rename"));
    rename->setObjectName(QStringLiteral("rename"));
    QObject::connect(rename, &QAction::triggered, menu,
                     [target, id] { target->categoryEditing().requestEditCategory(id); });
    if (category.canDelete()) {
        if (!confirm) {
            QPointer<QWidget> owner = parent;
            confirm = [owner, texts](const QString& title, const QString& message) {
                return askInMessageBox(owner ? owner->window() : nullptr, title, message, texts);
            };
        }
        QAction* remove =
            menu->addAction(symbolIcon(QStringLiteral("trash"), ink), menuText(texts, "common.delete"));
        remove->setObjectName(QStringLiteral("delete"));
        // Queued: the confirmation comes up once the menu has gone.
        QObject::connect(
            remove, &QAction::triggered, target,
            [target, texts, id, confirm] { confirmDelete(*target, texts, id, confirm); },
            Qt::QueuedConnection);
    }
    menu->addSeparator();

    auto* pickerAction = new QWidgetAction(menu);
    pickerAction->setObjectName(QStringLiteral("picker"));
    QPointer<QMenu> weakMenu = menu;
    auto* picker = new CategoryAttributePicker(model, id, style, [weakMenu] {
        if (weakMenu) weakMenu->close();
    });
    picker->setTheme(theme);
    pickerAction->setDefaultWidget(picker);
    menu->addAction(pickerAction);
    menu->addSeparator();

    QMenu* visible =
        menu->addMenu(symbolIcon(QStringLiteral("eye"), ink), menuText(texts, "category.menu.visibleTabs"));
    visible->setObjectName(QStringLiteral("visibleTabs"));
    for (const FilterCategory& each : model.settings().categories) {
        const auto tint = each.tint ? colorFromHexString(*each.tint) : std::nullopt;
        QAction* item = visible->addAction(symbolIcon(each.symbol, tint.value_or(ink)),
                                           model.categoryEditing().localizedName(each));
        item->setCheckable(true);
        item->setChecked(!each.isHidden);
        item->setEnabled(each.canHide());
        item->setData(each.id);
        QObject::connect(item, &QAction::triggered, menu, [target, hiddenID = each.id] {
            target->categoryEditing().toggleCategoryHidden(hiddenID);
        });
    }
    if (model.commands().registry().contains(panel_command::manageCategories)) {
        visible->addSeparator();
        QAction* manage = visible->addAction(symbolIcon(QStringLiteral("slider.horizontal.3"), ink),
                                             menuText(texts, "category.menu.manage"));
        manage->setObjectName(QStringLiteral("manage"));
        QObject::connect(manage, &QAction::triggered, menu, [target] {
            target->commands().registry().trigger(panel_command::manageCategories);
        });
    }
    panel_menu_style::apply(*menu, theme);
    return menu;
}

} // namespace CategoryTabMenu

} // namespace tulvo
