#include "linkpreview/LinkIconCache.h"

#include "linkpreview/LinkPageScan.h"
#include "product/BuildTarget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSet>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace tulvo {

namespace {

// The most pixels an icon file may declare before it is decoded (a 4096 × 4096 image); what is
// kept is far smaller.
constexpr qint64 kMaxDecodedPixels = 4096LL * 4096LL;
// The most images of a multi-image file looked at.
constexpr int kMaxImagesPerFile = 16;
// An icon file larger than this is not read from the folder.
constexpr qint64 kMaxIconFileBytes = 4 * 1024 * 1024;

std::optional<QImage> readBounded(QImageReader& reader)
{
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxDecodedPixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> LinkIconCache::decodeIcon(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    std::optional<QImage> best = readBounded(reader);
    const int count = std::min(reader.imageCount(), kMaxImagesPerFile);
    for (int index = 1; index < count && reader.jumpToImage(index); ++index) {
        const std::optional<QImage> next = readBounded(reader);
        if (next && (!best || next->width() * next->height() > best->width() * best->height())) best = next;
    }
    if (!best || !LinkPageScan::isAcceptedIconSize(best->size())) return std::nullopt;
    return LinkPageScan::downsized(*best, LinkPageScan::kMaximumIconSide);
}

// One network search for a host's icon: the home page's icon links, then the fixed candidates,
// each downloaded in turn until one gives an icon.
class IconSearch final {
public:
    using Done = std::function<void(std::optional<QImage>)>;

    static void start(QNetworkAccessManager& manager, const LinkIconCache::Options& options,
                      const QString& key, Done done)
    {
        auto search = std::shared_ptr<IconSearch>(new IconSearch(manager, options, key, std::move(done)));
        search->readHomePage(search);
    }

private:
    IconSearch(QNetworkAccessManager& manager, const LinkIconCache::Options& options, const QString& key,
               Done done)
        : manager_(manager), options_(options), key_(key), done_(std::move(done))
    {
        base_.setScheme(options_.siteScheme);
        base_.setHost(key_);
        if (options_.sitePort > 0) base_.setPort(options_.sitePort);
        base_.setPath(QStringLiteral("/"));
    }

    void readHomePage(const std::shared_ptr<IconSearch>& self)
    {
        HttpFetchLimits limits = options_.limits;
        limits.cutLongBodies = true;
        BoundedHttpGet::start(manager_, base_, limits, options_.isLocal, [self](HttpFetchResult result) {
            QStringList candidates;
            if (result.ok && result.status == 200)
                candidates = LinkPageScan::iconLinks(result.body, self->base_);
            for (const char* path :
                 {"/apple-touch-icon.png", "/apple-touch-icon-precomposed.png", "/favicon.ico"})
                candidates.append(
                    self->base_.resolved(QUrl(QString::fromLatin1(path))).toString(QUrl::FullyEncoded));
            if (!self->options_.faviconService.isEmpty()) {
                QUrl service = self->options_.faviconService;
                service.setPath(service.path() + self->key_ + QStringLiteral(".ico"));
                candidates.append(service.toString(QUrl::FullyEncoded));
            }
            self->candidates_ = candidates;
            self->tryNext(self);
        });
    }

    void tryNext(const std::shared_ptr<IconSearch>& self)
    {
        while (next_ < candidates_.size() && tried_.contains(candidates_[next_]))
            ++next_;
        if (next_ >= candidates_.size()) return done_(std::nullopt);
        const QString candidate = candidates_[next_++];
        tried_.insert(candidate);
        HttpFetchLimits limits = options_.limits;
        limits.cutLongBodies = false;
        BoundedHttpGet::start(manager_, QUrl(candidate, QUrl::StrictMode), limits, options_.isLocal,
                              [self](HttpFetchResult result) {
                                  std::optional<QImage> icon;
                                  if (result.ok && result.status == 200)
                                      icon = LinkIconCache::decodeIcon(result.body);
                                  if (icon) return self->done_(std::move(icon));
                                  self->tryNext(self);
                              });
    }

    QNetworkAccessManager& manager_;
    const LinkIconCache::Options& options_;
    QString key_;
    Done done_;
    QUrl base_;
    QStringList candidates_;
    QSet<QString> tried_;
    qsizetype next_ = 0;
};

class LinkIconCache::Worker final : public QObject {
public:
    Worker(Options options, QString directory)
        : options_(std::move(options)), directory_(std::move(directory))
    {
    }

    void icon(const QString& host, std::function<void(std::optional<QImage>)> done)
    {
        const QString key = LinkPageScan::hostKey(host);
        if (key.isEmpty() || !isValidHost(key)) return done(std::nullopt);
        if (const auto found = memory_.constFind(key); found != memory_.cend()) return done(*found);
        if (missing_.contains(key)) return done(std::nullopt);
        if (std::optional<QImage> stored = readFile(key)) {
            memory_.insert(key, *stored);
            return done(std::move(stored));
        }
        if (const auto running = inFlight_.find(key); running != inFlight_.end()) {
            running->push_back(std::move(done));
            return;
        }
        inFlight_[key].push_back(std::move(done));
        if (!manager_) manager_ = BoundedHttpGet::makeManager();
        IconSearch::start(*manager_, options_, key,
                          [this, key](std::optional<QImage> icon) { finish(key, icon); });
    }

private:
    bool isValidHost(const QString& key) const
    {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(key, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty();
    }

    QString path(const QString& key) const { return directory_ + u'/' + LinkPageScan::iconFileName(key); }

    std::optional<QImage> readFile(const QString& key) const
    {
        QFile file(path(key));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes) return std::nullopt;
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        return readBounded(reader);
    }

    void finish(const QString& key, const std::optional<QImage>& icon)
    {
        const auto waiting = inFlight_.take(key);
        if (icon) {
            memory_.insert(key, *icon);
            // A write that fails leaves the icon in memory only.
            (void)icon->save(path(key), "PNG");
        } else {
            missing_.insert(key);
        }
        for (const auto& done : waiting)
            done(icon);
    }

    Options options_;
    QString directory_;
    QHash<QString, QImage> memory_;
    QSet<QString> missing_;
    QHash<QString, std::vector<std::function<void(std::optional<QImage>)>>> inFlight_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

QString LinkIconCache::defaultDirectory()
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) caches = QDir::tempPath();
    QString bundle = BuildTarget::current().bundleIdentifier();
    if (bundle.isEmpty()) bundle = QStringLiteral("app.tulvo");
    return caches + u'/' + bundle + QStringLiteral("/link-icons");
}

LinkIconCache::LinkIconCache() : LinkIconCache(Options{}) {}

LinkIconCache::LinkIconCache(Options options)
    : directory_(options.directory.isEmpty() ? defaultDirectory() : options.directory)
{
    // A folder that cannot be made only means that icons stay in memory.
    (void)QDir().mkpath(directory_);
    thread_.setObjectName(QStringLiteral("link-icons"));
    worker_ = new Worker(std::move(options), directory_);
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

LinkIconCache::~LinkIconCache()
{
    thread_.quit();
    thread_.wait();
}

QString LinkIconCache::filePath(const QString& key) const
{
    return directory_ + u'/' + LinkPageScan::iconFileName(LinkPageScan::hostKey(key));
}

void LinkIconCache::icon(const QString& host, std::function<void(std::optional<QImage>)> done)
{
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, host, done = std::move(done)]() mutable { worker->icon(host, std::move(done)); },
        Qt::QueuedConnection);
}

} // namespace tulvo
