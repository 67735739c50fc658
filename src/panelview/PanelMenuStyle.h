#pragma once

// The one look of the panel's menus (the row and card menu, the preview's "..." menu, the chrome
// menu, the category tab menu): the panel theme's surface, ink and accent instead of the desktop's
// palette, and symbols drawn in the theme's ink, so a menu reads the same in light and dark as the
// panel it opens from.
//
// Main thread.

#include "ui/PanelTheme.h"

#include <QIcon>
#include <QPalette>
#include <QString>

class QMenu;

namespace tulvo::panel_menu_style {

// The symbols are drawn at the menu's icon size.
inline constexpr double kSymbolPoints = 16;

// `base` with the theme's colours for a menu's surface, text, disabled text, highlight and lines.
QPalette palette(const PanelTheme& theme, QPalette base);

// The symbol in the theme's primary ink at the screen's pixel ratio; null for an unknown name.
QIcon symbolIcon(const QString& name, const PanelTheme& theme);

// Gives the menu and every submenu it holds now the theme's palette. Submenus are windows of their
// own and do not inherit their parent's palette, so call this once the menu is filled.
void apply(QMenu& menu, const PanelTheme& theme);

} // namespace tulvo::panel_menu_style
