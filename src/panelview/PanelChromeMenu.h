#pragma once

// The menu a right click on the panel's own surface opens (its background, its empty margins, the
// empty part of the category tab strip): the layout, the appearance and the accent colour, the
// preview switch (window layout only) and the way into the category settings. It is built anew
// from the settings each time it opens, so its checkmarks show the state of that moment.
//
// Rows, tabs and other controls take their own right clicks. A view that holds the menu decides
// with isChromeSurface whether the widget under the pointer is surface; a control that is surface
// in its empty part (a tab strip) says so with the kChromeSurfaceProperty property.

#include "ui/PanelTheme.h"

#include <QString>
#include <QVariant>

#include <functional>

class QMenu;
class QPoint;
class QWidget;

namespace tulvo {

class ClipboardPanelViewModel;

namespace panel_chrome_menu {

// Set to true on a widget whose empty part opens the menu.
inline constexpr const char* kChromeSurfaceProperty = "tulvoChromeSurface";
// The object name of the shown menu.
inline constexpr const char* kMenuName = "panelChromeMenu";

// Appends the items to the empty `menu` and gives it the panel's menu look for `theme`; they act on
// `model`, which outlives the menu. The preview switch and "Manage…" are the panel's commands, shown
// while registered ("Manage…" opens the settings window on the clipboard section's categories).
void fill(QMenu& menu, ClipboardPanelViewModel& model, const PanelTheme& theme);
// Shows a fresh menu at `globalPos` and returns at once; the menu deletes itself when it has closed.
void popup(ClipboardPanelViewModel& model, const QPoint& globalPos, QWidget* parent, const PanelTheme& theme);

// What the items do with their raw values ("window", "dark", "indigo"); anything else is ignored.
// A new layout is applied on the next turn of the event loop, and only when it differs; the
// appearance and the accent are written at once, even when unchanged.
void applyDisplayMode(ClipboardPanelViewModel& model, const QVariant& raw);
void applyAppearance(ClipboardPanelViewModel& model, const QVariant& raw);
void applyAccent(ClipboardPanelViewModel& model, const QVariant& raw);

// Whether a right click on `hit` (a descendant of `root`, or none for the root's own surface) is on
// the panel's surface rather than on a control that handles it.
bool isChromeSurface(const QWidget* root, const QWidget* hit);

} // namespace panel_chrome_menu

} // namespace tulvo
