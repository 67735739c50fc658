#include "panelview/PanelMenuStyle.h"

#include "ui/SymbolRegistry.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

namespace tulvo::panel_menu_style {

QPalette palette(const PanelTheme& theme, QPalette base)
{
    const QColor surface = theme.isDark() ? theme.card() : theme.background();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            base.setColor(group, role, surface);
        const QColor ink = group == QPalette::Disabled ? theme.fgTertiary() : theme.fgPrimary();
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            base.setColor(group, role, ink);
        base.setColor(group, QPalette::Highlight, theme.vividAccent());
        base.setColor(group, QPalette::HighlightedText, theme.accentInk());
        base.setColor(group, QPalette::Mid, theme.line());
    }
    return base;
}

QIcon symbolIcon(const QString& name, const PanelTheme& theme)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 1.0;
    const QImage image = Symbols::image(name, kSymbolPoints, scale, theme.fgPrimary());
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

void apply(QMenu& menu, const PanelTheme& theme)
{
    menu.setPalette(palette(theme, menu.palette()));
    for (QMenu* submenu : menu.findChildren<QMenu*>())
        submenu->setPalette(palette(theme, submenu->palette()));
}

} // namespace tulvo::panel_menu_style
