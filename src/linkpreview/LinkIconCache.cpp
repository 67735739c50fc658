#include "linkpreview/LinkIconCache.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "linkpreview/LinkPageScan.h"
#include "product/BuildTarget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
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

std::optional<QImage> readIconFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes) return std::nullopt;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    return readBounded(reader);
}

bool isValidHost(const QString& key)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(key, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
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

template <typename Result, typename Work, typename Then>
void LinkIconCache::offMainThread(Work work, Then then)
{
    // The work holds only values; the way back is bound to the cache.
    auto back = onMainThread<Result>(mainQueue_, lifetime_, std::move(then));
    executor_->post([work = std::move(work), back = std::move(back)]() mutable { back(work()); });
}

// One network search for a host's icon: the home page's icon links, then the fixed candidates,
// each downloaded in turn until one gives an icon. Main thread; what it hands to the executor comes
// back only while the cache lasts, and its fetches go with the cache's network manager.
class LinkIconCache::Search final {
public:
    static void start(LinkIconCache& cache, const QString& key)
    {
        auto search = std::shared_ptr<Search>(new Search(cache, key));
        search->readHomePage(search);
    }

private:
    Search(LinkIconCache& cache, const QString& key) : cache_(cache), key_(key)
    {
        base_.setScheme(cache_.options_.siteScheme);
        base_.setHost(key_);
        if (cache_.options_.sitePort > 0) base_.setPort(cache_.options_.sitePort);
        base_.setPath(QStringLiteral("/"));
    }

    void readHomePage(const std::shared_ptr<Search>& self)
    {
        HttpFetchLimits limits = cache_.options_.limits;
        limits.cutLongBodies = true;
        BoundedHttpGet::start(*cache_.manager_, *cache_.mainQueue_, base_, limits, cache_.options_.isLocal,
                              [self](HttpFetchResult result) {
                                  if (!result.ok || result.status != 200)
                                      return self->tryCandidates(self, {});
                                  self->cache_.offMainThread<QStringList>(
                                      [body = std::move(result.body), base = self->base_] {
                                          return LinkPageScan::iconLinks(body, base);
                                      },
                                      [self](const QStringList& links) { self->tryCandidates(self, links); });
                              });
    }

    void tryCandidates(const std::shared_ptr<Search>& self, QStringList candidates)
    {
        for (const char* path :
             {"/apple-touch-icon.png", "/apple-touch-icon-precomposed.png", "/favicon.ico"})
            candidates.append(base_.resolved(QUrl(QString::fromLatin1(path))).toString(QUrl::FullyEncoded));
        if (!cache_.options_.faviconService.isEmpty()) {
            QUrl service = cache_.options_.faviconService;
            service.setPath(service.path() + key_ + QStringLiteral(".ico"));
            candidates.append(service.toString(QUrl::FullyEncoded));
        }
        candidates_ = candidates;
        tryNext(self);
    }

    void tryNext(const std::shared_ptr<Search>& self)
    {
        while (next_ < candidates_.size() && tried_.contains(candidates_[next_]))
            ++next_;
        if (next_ >= candidates_.size()) return cache_.found(key_, std::nullopt);
        const QString candidate = candidates_[next_++];
        tried_.insert(candidate);
        HttpFetchLimits limits = cache_.options_.limits;
        limits.cutLongBodies = false;
        BoundedHttpGet::start(
            *cache_.manager_, *cache_.mainQueue_, QUrl(candidate, QUrl::StrictMode), limits,
            cache_.options_.isLocal, [self](HttpFetchResult result) {
                if (!result.ok || result.status != 200) return self->tryNext(self);
                self->cache_.offMainThread<std::optional<QImage>>(
                    [body = std::move(result.body)] { return LinkIconCache::decodeIcon(body); },
                    [self](const std::optional<QImage>& icon) {
                        if (icon) return self->cache_.found(self->key_, icon);
                        self->tryNext(self);
                    });
            });
    }

    LinkIconCache& cache_;
    QString key_;
    QUrl base_;
    QStringList candidates_;
    QSet<QString> tried_;
    qsizetype next_ = 0;
};

QString LinkIconCache::defaultDirectory()
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) caches = QDir::tempPath();
    QString bundle = BuildTarget::current().bundleIdentifier();
    if (bundle.isEmpty()) bundle = QStringLiteral("app.tulvo");
    return caches + u'/' + bundle + QStringLiteral("/link-icons");
}

LinkIconCache::LinkIconCache(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<BackgroundExecutor> executor)
    : LinkIconCache(std::move(mainQueue), std::move(executor), Options{})
{
}

LinkIconCache::LinkIconCache(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<BackgroundExecutor> executor, Options options)
    : mainQueue_(std::move(mainQueue)), executor_(std::move(executor)), options_(std::move(options)),
      directory_(options_.directory.isEmpty() ? defaultDirectory() : options_.directory)
{
    // A folder that cannot be made only means that icons stay in memory.
    (void)QDir().mkpath(directory_);
}

// The lifetime ends first, so nothing comes back to the cache once it is going; the fetches go with
// their manager.
LinkIconCache::~LinkIconCache() = default;

QString LinkIconCache::filePath(const QString& key) const
{
    return directory_ + u'/' + LinkPageScan::iconFileName(LinkPageScan::hostKey(key));
}

void LinkIconCache::icon(const QString& host, std::function<void(std::optional<QImage>)> done)
{
    mainQueue_->async(lifetime_,
                      [this, host, done = std::move(done)]() mutable { lookUp(host, std::move(done)); });
}

void LinkIconCache::lookUp(const QString& host, Done done)
{
    const QString key = LinkPageScan::hostKey(host);
    if (key.isEmpty() || !isValidHost(key)) return done(std::nullopt);
    if (const auto known = memory_.constFind(key); known != memory_.cend()) return done(*known);
    if (missing_.contains(key)) return done(std::nullopt);
    if (const auto running = inFlight_.find(key); running != inFlight_.end()) {
        running->push_back(std::move(done));
        return;
    }
    inFlight_[key].push_back(std::move(done));
    // The folder first: an icon kept from an earlier run needs no network.
    offMainThread<std::optional<QImage>>([path = filePath(key)] { return readIconFile(path); },
                                         [this, key](const std::optional<QImage>& stored) {
                                             if (!stored) return startSearch(key);
                                             memory_.insert(key, *stored);
                                             answer(key, stored);
                                         });
}

void LinkIconCache::startSearch(const QString& key)
{
    if (!manager_) manager_ = BoundedHttpGet::makeManager();
    Search::start(*this, key);
}

void LinkIconCache::found(const QString& key, const std::optional<QImage>& icon)
{
    if (icon) {
        memory_.insert(key, *icon);
        // A write that fails leaves the icon in memory only.
        executor_->post([icon = *icon, path = filePath(key)] { (void)icon.save(path, "PNG"); });
    } else {
        missing_.insert(key);
    }
    answer(key, icon);
}

void LinkIconCache::answer(const QString& key, const std::optional<QImage>& icon)
{
    const auto waiting = inFlight_.take(key);
    for (const auto& done : waiting)
        done(icon);
}

} // namespace tulvo
