#include "linkpreview/LinkPreviewProvider.h"

#include "linkpreview/LinkPageScan.h"

#include <QHash>
#include <QNetworkAccessManager>

#include <vector>

namespace tulvo {

class LinkPreviewProvider::Worker final : public QObject {
public:
    explicit Worker(Options options) : options_(std::move(options)) {}

    void title(const QUrl& url, std::function<void(std::optional<QString>)> done)
    {
        if (!isWebURL(url) || url.host().isEmpty()) return done(std::nullopt);
        const QString key = url.toString(QUrl::FullyEncoded);
        if (const auto stored = titles_.constFind(key); stored != titles_.cend()) return done(*stored);
        if (const auto running = inFlight_.find(key); running != inFlight_.end()) {
            running->push_back(std::move(done));
            return;
        }
        inFlight_[key].push_back(std::move(done));
        if (!manager_) manager_ = BoundedHttpGet::makeManager();
        BoundedHttpGet::start(*manager_, url, options_.limits, options_.isLocal,
                              [this, key](HttpFetchResult result) {
                                  std::optional<QString> title;
                                  if (result.ok && result.status >= 200 && result.status < 300)
                                      title = LinkPageScan::pageTitle(result.body, result.contentType);
                                  finish(key, title);
                              });
    }

private:
    void finish(const QString& key, const std::optional<QString>& title)
    {
        const std::vector<std::function<void(std::optional<QString>)>> waiting = inFlight_.take(key);
        if (title && !title->isEmpty()) titles_.insert(key, *title);
        for (const auto& done : waiting)
            done(title);
    }

    Options options_;
    QHash<QString, QString> titles_;
    QHash<QString, std::vector<std::function<void(std::optional<QString>)>>> inFlight_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

LinkPreviewProvider::LinkPreviewProvider() : LinkPreviewProvider(Options{}) {}

LinkPreviewProvider::LinkPreviewProvider(Options options)
{
    thread_.setObjectName(QStringLiteral("link-titles"));
    worker_ = new Worker(std::move(options));
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

LinkPreviewProvider::~LinkPreviewProvider()
{
    thread_.quit();
    thread_.wait();
}

void LinkPreviewProvider::title(const QUrl& url, std::function<void(std::optional<QString>)> done)
{
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, url, done = std::move(done)]() mutable { worker->title(url, std::move(done)); },
        Qt::QueuedConnection);
}

} // namespace tulvo
