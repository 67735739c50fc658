#include "pinimage/QtPinnedVideoSaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tulvo {

QtPinnedVideoSaveDialog::QtPinnedVideoSaveDialog(QString title) : m_title(std::move(title)) {}

QtPinnedVideoSaveDialog::~QtPinnedVideoSaveDialog()
{
    // A dialog still up goes without an answer: nobody is left to take it.
    delete m_dialog.data();
}

void QtPinnedVideoSaveDialog::askForVideoPath(const QString& suggestedPath, const QString& extension,
                                              std::function<void(std::optional<QString>)> done)
{
    delete m_dialog.data();
    const QFileInfo suggested(suggestedPath);
    auto* dialog = new QFileDialog(nullptr, m_title, suggested.absolutePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!extension.isEmpty()) {
        dialog->setNameFilters({QStringLiteral("*.%1").arg(extension)});
        dialog->setDefaultSuffix(extension);
    }
    dialog->selectFile(suggested.fileName());
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        std::optional<QString> chosen;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
            chosen = files.front();
        if (done) done(std::move(chosen));
    });
    m_dialog = dialog;
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace tulvo
