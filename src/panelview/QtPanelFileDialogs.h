#pragma once

// The panel's open and save dialogs as the desktop shows them: a file dialog that stays on the panel
// window (modal to it alone) while the panel is up, a free-standing one otherwise. A dialog that gives
// no starting folder opens in the folder last chosen.
//
// Main thread.

#include "panel/PanelFileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QWindow;

namespace tulvo {

class QtPanelFileDialogs final : public PanelFileDialogs {
public:
    // `parentWindow` gives the panel's window, or none.
    explicit QtPanelFileDialogs(std::function<QWindow*()> parentWindow);
    ~QtPanelFileDialogs() override;
    QtPanelFileDialogs(const QtPanelFileDialogs&) = delete;
    QtPanelFileDialogs& operator=(const QtPanelFileDialogs&) = delete;

    void save(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override;
    void open(const FileDialogRequest& request, std::function<void(std::optional<QString>)> done) override;

    // The dialog on screen, if any.
    QFileDialog* currentDialog() const { return m_current; }

private:
    void show(bool save, const FileDialogRequest& request, std::function<void(std::optional<QString>)> done);

    std::function<QWindow*()> m_parentWindow;
    QString m_lastFolder;
    QPointer<QFileDialog> m_current;
};

} // namespace tulvo
