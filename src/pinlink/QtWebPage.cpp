#include "pinlink/QtWebPage.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <utility>

namespace tulvo::QtWebPage {

namespace {

QWebEngineProfile& sharedProfile()
{
    // No storage name: off the record.
    static QWebEngineProfile* const profile = new QWebEngineProfile(QCoreApplication::instance());
    return *profile;
}

} // namespace

QWidget* make(const QUrl& url, std::function<void()> onFailed)
{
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
