#include "annotation/AnnotationFileSaver.h"

#include "core/BackgroundExecutor.h"
#include "core/Clock.h"
#include "core/FileWriting.h"
#include "core/MainQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

namespace tulvo {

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
    const auto written = FileWriting::replace(path, png);
    if (!written) return {Outcome::Kind::failed, path, written.error().reason};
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
