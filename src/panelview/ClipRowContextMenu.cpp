#include "panelview/ClipRowContextMenu.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panel/PanelTexts.h"
#include "panelview/PanelMenuStyle.h"
#include "ui/PanelTheme.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace tulvo::ClipRowContextMenu {

namespace {

// The dot of a category in the move submenu.
constexpr int kCategoryIconSide = 12;
constexpr double kCategoryDotInset = 2;
// The pin image: the symbol's longer side plus this, turned by this many degrees clockwise.
constexpr int kTiltedPinMargin = 3;
constexpr double kTiltedPinDegrees = 45;
// The symbols are drawn at the menu's icon size.
constexpr int kSymbolSide = static_cast<int>(panel_menu_style::kSymbolPoints);

QString titleOf(const ClipMenuEntry& entry, const Localizer* texts)
{
    if (!entry.title.isEmpty()) return entry.title;
    return panelText(texts, entry.titleKey);
}

QIcon iconOf(const ClipMenuEntry& entry, const SymbolIcons& icons)
{
    if (entry.categoryID) return categoryDotIcon(entry.tint);
    if (entry.symbol.isEmpty() || !icons) return {};
    const QIcon icon = icons(entry.symbol);
    if (entry.commandID == panel_command::pin) {
        const QIcon tilted = tiltedPinIcon(icon);
        return tilted.isNull() ? icon : tilted;
    }
    return icon;
}

} // namespace

double menuIconScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QIcon dotIcon(const QColor& color, int side, double inset)
{
    const double scale = menuIconScale();
    QPixmap canvas(QSize(side, side) * scale);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    painter.end();
    return QIcon(canvas);
}

void fill(QMenu& menu, const std::vector<ClipMenuEntry>& entries, const Run& run, const Localizer* texts,
          const SymbolIcons& icons)
{
    for (const ClipMenuEntry& entry : entries) {
        switch (entry.kind) {
        case ClipMenuEntry::Kind::separator: menu.addSeparator(); break;
        case ClipMenuEntry::Kind::submenu: {
            QMenu* submenu = menu.addMenu(iconOf(entry, icons), titleOf(entry, texts));
            fill(*submenu, entry.children, run, texts, icons);
            break;
        }
        case ClipMenuEntry::Kind::item: {
            QAction* action = menu.addAction(iconOf(entry, icons), titleOf(entry, texts));
            action->setEnabled(entry.enabled);
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!entry.shortcut.isEmpty()) {
                action->setShortcut(entry.shortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            QObject::connect(action, &QAction::triggered, &menu,
                             [run, id = entry.commandID, category = entry.categoryID] { run(id, category); });
            break;
        }
        }
    }
}

std::unique_ptr<QMenu> make(ClipboardPanelViewModel& model, const ClipItem& clip, QWidget* parent,
                            const PanelTheme& theme)
{
    auto menu = std::make_unique<QMenu>(parent);
    const auto icons = [theme](const QString& name) { return panel_menu_style::symbolIcon(name, theme); };
    PanelCommands& commands = model.commands();
    std::vector<ClipMenuEntry> entries;
    {
        // The titles and states read for this clip.
        const PanelCommands::Subject subject(commands, clip);
        entries = ClipRowMenuModel::entries(ClipRowMenuModel::facts(model, clip), commands.registry());
    }
    fill(
        *menu, entries,
        [model = QPointer(&model), clip](const QString& id, const std::optional<QString>& categoryID) {
            if (model) model->commands().trigger(id, clip, categoryID);
        },
        model.texts(), icons);
    panel_menu_style::apply(*menu, theme);
    return menu;
}

QMenu* popup(ClipboardPanelViewModel& model, const ClipItem& clip, const QPoint& globalPos, QWidget* parent,
             const PanelTheme& theme)
{
    QMenu* menu = make(model, clip, parent, theme).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return menu;
}

QIcon tiltedPinIcon(const QIcon& pin)
{
    if (pin.isNull()) return {};
    const QSize size = pin.actualSize(QSize(kSymbolSide, kSymbolSide));
    if (size.isEmpty()) return {};
    const int side = std::max(size.width(), size.height()) + kTiltedPinMargin;
    const double scale = menuIconScale();
    QPixmap canvas(QSize(side, side) * scale);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(kTiltedPinDegrees);
    const QPixmap symbol = pin.pixmap(size, scale);
    painter.drawPixmap(QPointF(-size.width() / 2.0, -size.height() / 2.0), symbol);
    painter.end();
    QIcon tilted(canvas);
    tilted.setIsMask(pin.isMask());
    return tilted;
}

QIcon categoryDotIcon(const std::optional<QString>& tint)
{
    if (!tint) return {};
    const auto color = colorFromHexString(*tint);
    if (!color) return {};
    return dotIcon(*color, kCategoryIconSide, kCategoryDotInset);
}

} // namespace tulvo::ClipRowContextMenu
