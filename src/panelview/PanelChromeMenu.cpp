#include "panelview/PanelChromeMenu.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "interfacesettings/LookSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panel/PanelTexts.h"
#include "panelview/ClipRowContextMenu.h"
#include "panelview/PanelMenuStyle.h"
#include "settings/Appearance.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace tulvo::panel_chrome_menu {

namespace {

constexpr int kChromeIconSide = 16;
constexpr double kAccentDotInset = 2;

QIcon accentDot(AccentColor accent)
{
    return ClipRowContextMenu::dotIcon(QColor::fromRgb(static_cast<QRgb>(hex(accent))), kChromeIconSide,
                                       kAccentDotInset);
}

// A circle with its left half filled: light and dark.
QIcon appearanceIcon(const QColor& ink)
{
    const double scale = ClipRowContextMenu::menuIconScale();
    QPixmap pixmap(QSize(kChromeIconSide, kChromeIconSide) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(kAccentDotInset, kAccentDotInset, kChromeIconSide - 2 * kAccentDotInset,
                        kChromeIconSide - 2 * kAccentDotInset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPie(circle, 90 * 16, 180 * 16);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    return QIcon(pixmap);
}

QString chromeText(const ClipboardPanelViewModel& model, const QString& key)
{
    return panelText(model.texts(), key);
}

QString chromeText(const ClipboardPanelViewModel& model, const char* key)
{
    return chromeText(model, QString::fromLatin1(key));
}

// One checkable item per case, its raw value as data.
template <typename E, typename Apply, typename Icon>
void addChoices(QMenu& submenu, ClipboardPanelViewModel& model, E current, Apply apply, Icon icon)
{
    auto* group = new QActionGroup(&submenu);
    const Localizer* texts = model.texts();
    for (const E value : allCases<E>()) {
        const QString title = texts ? label(value, *texts) : rawName(value);
        QAction* action = submenu.addAction(icon(value), title);
        action->setData(rawName(value));
        action->setCheckable(true);
        action->setChecked(value == current);
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, &submenu,
                         [&model, apply, raw = action->data()] { apply(model, raw); });
    }
}

} // namespace

void fill(QMenu& menu, ClipboardPanelViewModel& model, const PanelTheme& theme)
{
    const auto chromeSymbol = [&theme](const QString& name) {
        return panel_menu_style::symbolIcon(name, theme);
    };
    const PanelSettings& settings = model.settings();
    const PanelDisplayMode mode = settings.panelDisplayMode;
    const bool windowLayout = mode == PanelDisplayMode::window;

    QMenu* layout =
        menu.addMenu(chromeSymbol(QStringLiteral("macwindow")), chromeText(model, "panel.menu.layout"));
    addChoices(*layout, model, mode, &applyDisplayMode, [](PanelDisplayMode) { return QIcon(); });
    // The layout the layout key would switch to shows that key.
    const PanelDisplayMode toggled = windowLayout ? model.lastBarDisplayMode() : PanelDisplayMode::window;
    const Command* toggle = model.commands().registry().find(panel_command::toggleDisplayMode);
    for (QAction* action : layout->actions()) {
        if (!toggle || action->data().toString() != rawName(toggled)) continue;
        action->setShortcut(QKeySequence::fromString(toggle->defaultShortcut, QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetShortcut);
    }

    QMenu* appearance =
        menu.addMenu(appearanceIcon(theme.fgPrimary()), chromeText(model, "panel.menu.appearance"));
    addChoices(*appearance, model, model.look().appearanceMode, &applyAppearance,
               [](AppearanceMode) { return QIcon(); });

    QMenu* accent =
        menu.addMenu(chromeSymbol(QStringLiteral("paintpalette")), chromeText(model, "panel.menu.accent"));
    addChoices(*accent, model, model.look().accentColor, &applyAccent, &accentDot);

    // The commands of the layout, where registered: the preview switch (window layout only) and the
    // way into the category settings.
    const CommandRegistry& registry = model.commands().registry();
    const auto addCommand = [&](QStringView id) {
        const Command* command = registry.find(id);
        if (!command) return;
        menu.addSeparator();
        const ClipMenuEntry entry = ClipRowMenuModel::commandEntry(*command);
        QAction* action =
            menu.addAction(chromeSymbol(entry.symbol),
                           entry.title.isEmpty() ? chromeText(model, entry.titleKey) : entry.title);
        action->setEnabled(entry.enabled);
        if (!entry.shortcut.isEmpty()) {
            action->setShortcut(entry.shortcut);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        QObject::connect(action, &QAction::triggered, &menu,
                         [&model, id = command->id] { model.commands().registry().trigger(id); });
    };
    if (windowLayout) addCommand(panel_command::togglePreview);
    addCommand(panel_command::manageCategories);
    panel_menu_style::apply(menu, theme);
}

void popup(ClipboardPanelViewModel& model, const QPoint& globalPos, QWidget* parent, const PanelTheme& theme)
{
    // Not modal: the panel's hiding closes the menu with it.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(kMenuName));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu, model, theme);
    menu->popup(globalPos);
}

void applyDisplayMode(ClipboardPanelViewModel& model, const QVariant& raw)
{
    const auto mode = fromRaw<PanelDisplayMode>(raw.toString());
    if (!mode || *mode == model.settings().panelDisplayMode) return;
    // The menu closes before the panel changes its layout under it.
    model.services().mainQueue->async([model = QPointer(&model), mode = *mode] {
        if (model) model->setDisplayMode(mode);
    });
}

void applyAppearance(ClipboardPanelViewModel& model, const QVariant& raw)
{
    const auto appearance = fromRaw<AppearanceMode>(raw.toString());
    if (!appearance) return;
    model.editLook([mode = *appearance](LookSettings& look) { look.appearanceMode = mode; });
}

void applyAccent(ClipboardPanelViewModel& model, const QVariant& raw)
{
    const auto accent = fromRaw<AccentColor>(raw.toString());
    if (!accent) return;
    model.editLook([color = *accent](LookSettings& look) { look.accentColor = color; });
}

bool isChromeSurface(const QWidget* root, const QWidget* hit)
{
    if (!hit || hit == root) return true;
    return hit->property(kChromeSurfaceProperty).toBool();
}

} // namespace tulvo::panel_chrome_menu
