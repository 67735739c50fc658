#pragma once

// Makes the Qt menu of the live context menu from its rows (liveoverlay/LiveContextMenu.h) and hands
// the chosen action to a handler. Each action row gets an integer tag, counting from 1 through the
// whole tree, submenus included; choosing a row looks its action up by tag. A colour-strip row picks
// its colour directly (no tag), closing the menu first.
//
// One presenter serves one menu: the caller makes it with the handler, builds the menu, shows it
// (QMenu::exec) and drops both afterwards. Menus and rows refer to the presenter only weakly: a row
// chosen after the presenter is gone does nothing. `isMenuTracking()` is true while a presenter's
// top-level menu is open; the hosts' key and pointer handling stand aside meanwhile.
//
// Key equivalents are shown with the desktop's key names ("Ctrl+Shift+Z") and act while the menu is
// open. Main thread only.

#include "liveoverlay/LiveContextMenu.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QKeySequence;
class QMenu;
class QWidget;

namespace tulvo::liveoverlayview {

class LiveContextMenuPresenter : public QObject {
public:
    using Handler = std::function<void(const LiveContextMenuAction&)>;

    explicit LiveContextMenuPresenter(Handler handler, QObject* parent = nullptr);
    ~LiveContextMenuPresenter() override;

    // A new top-level menu holding `nodes`, recorded as the root menu; the caller owns it.
    std::unique_ptr<QMenu> menu(const std::vector<LiveContextMenuNode>& nodes, QWidget* parent = nullptr);
    // Adds one item per node to `menu`; tags continue where the last row stopped.
    void append(const std::vector<LiveContextMenuNode>& nodes, QMenu& menu);
    // The handler with the action of the item's tag; an unknown tag does nothing.
    void choose(const QAction& item);

    const std::map<int, LiveContextMenuAction>& actions() const { return m_actions; }
    QMenu* rootMenu() const { return m_rootMenu; }

    // True while a presenter's top-level menu is open.
    static bool isMenuTracking();

private:
    void menuWillOpen(const QMenu* menu);
    void menuDidClose(const QMenu* menu);

    Handler m_handler;
    std::map<int, LiveContextMenuAction> m_actions;
    QPointer<QMenu> m_rootMenu;
};

// The shortcut a key equivalent stands for: letters, digits and brackets by their key, the Escape
// and Backspace characters by theirs; Ctrl, Shift, Alt and Super as given.
QKeySequence keySequence(const LiveContextMenuKey& key);

} // namespace tulvo::liveoverlayview
