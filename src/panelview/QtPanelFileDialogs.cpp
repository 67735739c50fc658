#include "panelview/QtPanelFileDialogs.h"

#include "ui/ThemedPalette.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

#include <utility>

namespace tulvo {

QtPanelFileDialogs::QtPanelFileDialogs(std::function<QWindow*()> parentWindow,
                                       std::function<PanelTheme()> theme)
    : m_parentWindow(std::move(parentWindow)), m_theme(std::move(theme))
{
}

QtPanelFileDialogs::~QtPanelFileDialogs()
{
    // A dialog still up goes without an answer: nobody is left to take it.
    delete m_current.data();
}

void QtPanelFileDialogs::save(const FileDialogRequest& request,
                              std::function<void(std::optional<QString>)> done)
{
    show(true, request, std::move(done));
}

void QtPanelFileDialogs::open(const FileDialogRequest& request,
                              std::function<void(std::optional<QString>)> done)
{
    show(false, request, std::move(done));
}

void QtPanelFileDialogs::show(bool save, const FileDialogRequest& request,
                              std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_theme) dialog->setPalette(themedWindowPalette(m_theme(), dialog->palette()));
    if (!request.title.isEmpty()) dialog->setWindowTitle(request.title);
    const QString directory = request.directory.isEmpty() ? m_lastFolder : request.directory;
    if (!directory.isEmpty()) dialog->setDirectory(directory);
    if (!request.nameFilters.isEmpty()) dialog->setNameFilters(request.nameFilters);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        const QString suffix = QFileInfo(request.suggestedName).suffix();
        if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
        if (!request.suggestedName.isEmpty()) dialog->selectFile(request.suggestedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(request.chooseFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
        if (request.chooseFolder) dialog->setOption(QFileDialog::ShowDirsOnly);
    }

    // On the panel while it shows, modal to it alone; free-standing otherwise.
    QWindow* parent = m_parentWindow ? m_parentWindow() : nullptr;
    const bool onPanel = parent && parent->isVisible();
    if (onPanel) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(parent);
    }

    const bool chooseFolder = request.chooseFolder;
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [this, dialog, chooseFolder, done = std::move(done)](int result) {
                         std::optional<QString> chosen;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty()) {
                             chosen = files.front();
                             m_lastFolder = chooseFolder ? *chosen : QFileInfo(*chosen).absolutePath();
                         }
                         if (m_current == dialog) m_current = nullptr;
                         if (done) done(std::move(chosen));
                     });
    m_current = dialog;
    if (onPanel) {
        // Window-modal: only the panel waits for the answer.
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

} // namespace tulvo
