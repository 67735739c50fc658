#pragma once

// The panel's open and save dialogs as the desktop shows them: a file dialog that stays on the panel
// window (modal to it alone) while the panel is up, a free-standing one otherwise, in the program's
// look. A dialog that gives no starting folder opens in the folder last chosen.
//
// Main thread.

#include "panel/PanelFileDialogs.h"
#include "ui/PanelTheme.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QWindow;

namespace tulvo {

class QtPanelFileDialogs final : public PanelFileDialogs {
public:
    // `parentWindow` gives the panel's window, or none; `theme` the program's look as each dialog
    // opens (without it, the desktop's).
    explicit QtPanelFileDialogs(std::function<QWindow*()> parentWindow,
                                std::function<PanelTheme()> theme = {});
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
    std::function<PanelTheme()> m_theme;
    QString m_lastFolder;
    QPointer<QFileDialog> m_current;
};

} // namespace tulvo
