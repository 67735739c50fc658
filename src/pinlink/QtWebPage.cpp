#include "pinlink/QtWebPage.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <utility>

// Qt GUI's own setter of the context every GL context of the process shares with (exported, not in a
// public header). The engine draws its pages through that context.
// NOLINTNEXTLINE(readability-identifier-naming): Qt's name.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tulvo::QtWebPage {

namespace {

// The engine expects the shared GL context to exist before the application is made; the program
// makes it only with the first page, so a launch never pays for GL. False when no GL context can be
// made here: then there is no page.
bool shareGLContexts()
{
    if (QOpenGLContext::globalShareContext()) return true;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        return false;
    }
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

QWebEngineProfile& sharedProfile()
{
    // No storage name: off the record.
    static QWebEngineProfile* const profile = new QWebEngineProfile(QCoreApplication::instance());
    return *profile;
}

} // namespace

QWidget* make(const QUrl& url, std::function<void()> onFailed)
{
    if (!shareGLContexts()) return nullptr;
    auto* view = new QWebEngineView;
    auto* page = new QWebEnginePage(&sharedProfile(), view);
    view->setPage(page);
    auto failed = std::make_shared<std::function<void()>>(std::move(onFailed));
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [failed](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                         if (status == QWebEnginePage::NormalTerminationStatus || !*failed) return;
                         const std::function<void()> report = std::exchange(*failed, {});
                         report();
                     });
    page->load(url);
    return view;
}

} // namespace tulvo::QtWebPage
