#include "ui/QtAnnotationSaveDialog.h"

#include "ui/ThemedPalette.h"

#include <QFileDialog>
#include <QPointer>

namespace tulvo {

struct QtAnnotationSaveDialog::Open {
    QPointer<QFileDialog> dialog;
};

QtAnnotationSaveDialog::QtAnnotationSaveDialog(QString title, std::function<PanelTheme()> theme)
    : m_title(std::move(title)), m_theme(std::move(theme)), m_open(std::make_unique<Open>())
{
}

QtAnnotationSaveDialog::~QtAnnotationSaveDialog()
{
    // A dialog still up goes without an answer: nobody is left to take it.
    delete m_open->dialog.data();
}

void QtAnnotationSaveDialog::askForPNGPath(const QString& folder, const QString& suggestedName,
                                           std::function<void(std::optional<QString>)> done)
{
    // One dialog at a time: an older one goes unanswered, as if cancelled.
    delete m_open->dialog.data();
    auto* dialog = new QFileDialog(nullptr, m_title, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (m_theme) dialog->setPalette(themedWindowPalette(m_theme(), dialog->palette()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QStringLiteral("PNG (*.png)")});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        std::optional<QString> chosen;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.front().isEmpty())
            chosen = files.front();
        if (done) done(std::move(chosen));
    });
    m_open->dialog = dialog;
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace tulvo
