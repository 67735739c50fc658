#pragma once

// Makes the Qt menu of the camera bubble from its tree (recordingsession/RecordingCameraMenu.h) and
// hands the chosen action to a handler. Each action entry gets an integer tag, counting from 1
// through the whole tree in the order the entries are added, submenus included; choosing an entry
// looks its action up by tag, and an unknown tag does nothing. Checked entries show a check mark;
// hints are disabled lines of text.
//
// One presenter serves one menu: the caller makes it with the handler, builds the menu, shows it
// (QMenu::exec, which returns once the menu has closed) and drops both afterwards. Entries refer to the
// presenter only weakly: an entry chosen after the presenter is gone does nothing. Main thread only.

#include "recordingsession/RecordingCameraMenu.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace tulvo::recordingchrome {

class RecordingCameraMenuPresenter : public QObject {
public:
    using Handler = std::function<void(const RecordingCameraAction&)>;

    explicit RecordingCameraMenuPresenter(Handler handler, QObject* parent = nullptr);

    // A new top-level menu holding `nodes`; the caller owns it.
    std::unique_ptr<QMenu> menu(const std::vector<RecordingCameraMenuNode>& nodes, QWidget* parent = nullptr);
    // Adds one item per node to `menu`; tags continue where the last entry stopped.
    void append(const std::vector<RecordingCameraMenuNode>& nodes, QMenu& menu);
    // The handler with the action of the item's tag; an unknown tag does nothing.
    void choose(const QAction& item);

    const std::map<int, RecordingCameraAction>& actions() const { return m_actions; }

private:
    Handler m_handler;
    std::map<int, RecordingCameraAction> m_actions;
};

} // namespace tulvo::recordingchrome
