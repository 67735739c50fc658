#pragma once

// The context menu of a clip row or card: the items of ClipRowMenuModel rendered into a QMenu, each
// running its panel command on the clip the menu was opened on. The menu is built afresh at every right
// click and keeps the clip as it was when it opened; later changes of the list do not alter an open menu.
//
// Main thread.

#include "core/ClipItem.h"
#include "panel/PanelState.h"
#include "panelview/ClipRowMenuModel.h"
#include "ui/PanelTheme.h"

#include <QIcon>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPoint;
class QWidget;

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;

namespace ClipRowContextMenu {

// The icon of a symbol name (a null icon: none).
using SymbolIcons = std::function<QIcon(const QString& name)>;

// Runs one chosen item: its command id, and the chosen category of a move.
using Run = std::function<void(const QString& commandID, const std::optional<QString>& categoryID)>;

// The primary screen's pixel ratio, for icons drawn for menus.
double menuIconScale();
// A filled circle of `color` inset by `inset` points in a transparent `side`-point square.
QIcon dotIcon(const QColor& color, int side, double inset);

// Adds the entries to the menu (submenus included), each item calling `run` when chosen.
void fill(QMenu& menu, const std::vector<ClipMenuEntry>& entries, const Run& run, const Localizer* texts,
          const SymbolIcons& icons = {});

// The menu of the clip in the panel's menu look for `theme`, its items running the panel's commands on
// the clip. Once the view model is gone, nothing runs.
std::unique_ptr<QMenu> make(ClipboardPanelViewModel& model, const ClipItem& clip, QWidget* parent = nullptr,
                            const PanelTheme& theme = PanelTheme());

// Shows the clip's menu at the screen position and returns at once; the menu deletes itself when it
// has closed.
QMenu* popup(ClipboardPanelViewModel& model, const ClipItem& clip, const QPoint& globalPos,
             QWidget* parent = nullptr, const PanelTheme& theme = PanelTheme());

// The pin symbol turned 45 degrees clockwise on a square of its longer side plus 3 points; null
// when the symbol has no image.
QIcon tiltedPinIcon(const QIcon& pin);

// A 12 x 12 point image with an 8-point dot of the colour; null for a text that is not "#RRGGBB".
QIcon categoryDotIcon(const std::optional<QString>& tint);

} // namespace ClipRowContextMenu

} // namespace tulvo
