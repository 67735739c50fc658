#include "capture/AnnotationFileSaver.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/MainQueue.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace tulvo {

struct QtAnnotationSaveDialog::Open {
    QPointer<QFileDialog> dialog;
};

QtAnnotationSaveDialog::QtAnnotationSaveDialog(QString title)
    : m_title(std::move(title)), m_open(std::make_unique<Open>())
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

AnnotationFileSaver::AnnotationFileSaver(Deps deps) : m_deps(std::move(deps)) {}

AnnotationFileSaver::~AnnotationFileSaver()
{
    m_lifetime.end();
}

QString AnnotationFileSaver::defaultFileName(const QString& productName, const QDateTime& localTime)
{
    return productName + QLatin1Char('_') +
           QLocale::c().toString(localTime, QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png");
}

QString AnnotationFileSaver::startFolder(const QString& desktop, const QString& pictures, const QString& home)
{
    for (const QString& folder : {desktop, pictures})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return home;
}

QString AnnotationFileSaver::startFolder()
{
    return startFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
}

AnnotationFileSaver::Outcome AnnotationFileSaver::writeAtomically(const QByteArray& png, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {Outcome::Kind::failed, path, file.errorString()};
    if (file.write(png) != png.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {Outcome::Kind::failed, path, error};
    }
    if (!file.commit()) return {Outcome::Kind::failed, path, file.errorString()};
    return {Outcome::Kind::saved, path, {}};
}

void AnnotationFileSaver::save(const QByteArray& png, std::function<void(const Outcome&)> done)
{
    const auto milliseconds = static_cast<qint64>(std::llround(m_deps.clock->now() * 1000));
    const QString name = defaultFileName(m_deps.productName, QDateTime::fromMSecsSinceEpoch(milliseconds));
    const QString folder = m_deps.folder.isEmpty() ? startFolder() : m_deps.folder;
    m_deps.dialog.askForPNGPath(
        folder, name, m_lifetime.bind([this, png, done = std::move(done)](std::optional<QString> path) {
            if (!path) {
                if (done) done({Outcome::Kind::cancelled, {}, {}});
                return;
            }
            // The write holds what it needs; only the way back needs the saver.
            m_deps.executor.post([png, path = *path, mainQueue = m_deps.mainQueue,
                                  report = m_lifetime.bind([done](const Outcome& outcome) {
                                      if (done) done(outcome);
                                  })]() mutable {
                const Outcome outcome = writeAtomically(png, path);
                mainQueue->async([report = std::move(report), outcome]() mutable { report(outcome); });
            });
        }));
}

} // namespace tulvo
