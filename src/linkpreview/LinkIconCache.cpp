#include "linkpreview/LinkIconCache.h"

#include "core/BackgroundExecutor.h"
#include "core/FileWriting.h"
#include "core/MainQueue.h"
#include "linkpreview/LinkPageScan.h"
#include "media/BoundedImageDecoder.h"
#include "product/BuildTarget.h"
#include "storage/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    ImageDecodeLimits limits;
    limits.maxSourcePixels = kMaxDecodedPixels;
    std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(reader, limits);
    if (!decoded) return std::nullopt;
    return std::move(decoded->image);
}

std::optional<QImage> readIconFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes) return std::nullopt;
    QImageReader reader(&file);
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
    auto back = onMainThread<Result>(m_mainQueue, m_lifetime, std::move(then));
    m_executor->post([work = std::move(work), back = std::move(back)]() mutable { back(work()); });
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
    Search(LinkIconCache& cache, const QString& key) : m_cache(cache), m_key(key)
    {
        m_base.setScheme(m_cache.m_options.siteScheme);
        m_base.setHost(m_key);
        if (m_cache.m_options.sitePort > 0) m_base.setPort(m_cache.m_options.sitePort);
        m_base.setPath(QStringLiteral("/"));
    }

    void readHomePage(const std::shared_ptr<Search>& self)
    {
        HttpFetchLimits limits = m_cache.m_options.limits;
        limits.cutLongBodies = true;
        BoundedHttpGet::start(*m_cache.m_manager, *m_cache.m_mainQueue, m_base, limits,
                              m_cache.m_options.isLocal, [self](HttpFetchResult result) {
                                  if (!result.ok || result.status != 200)
                                      return self->tryCandidates(self, {});
                                  self->m_cache.offMainThread<QStringList>(
                                      [body = std::move(result.body), base = self->m_base] {
                                          return LinkPageScan::iconLinks(body, base);
                                      },
                                      [self](const QStringList& links) { self->tryCandidates(self, links); });
                              });
    }

    void tryCandidates(const std::shared_ptr<Search>& self, QStringList candidates)
    {
        for (const char* path :
             {"/apple-touch-icon.png", "/apple-touch-icon-precomposed.png", "/favicon.ico"})
            candidates.append(m_base.resolved(QUrl(QString::fromLatin1(path))).toString(QUrl::FullyEncoded));
        if (!m_cache.m_options.faviconService.isEmpty()) {
            QUrl service = m_cache.m_options.faviconService;
            service.setPath(service.path() + m_key + QStringLiteral(".ico"));
            candidates.append(service.toString(QUrl::FullyEncoded));
        }
        m_candidates = candidates;
        tryNext(self);
    }

    void tryNext(const std::shared_ptr<Search>& self)
    {
        while (m_next < m_candidates.size() && m_tried.contains(m_candidates[m_next]))
            ++m_next;
        if (m_next >= m_candidates.size()) return m_cache.found(m_key, std::nullopt);
        const QString candidate = m_candidates[m_next++];
        m_tried.insert(candidate);
        HttpFetchLimits limits = m_cache.m_options.limits;
        limits.cutLongBodies = false;
        BoundedHttpGet::start(
            *m_cache.m_manager, *m_cache.m_mainQueue, QUrl(candidate, QUrl::StrictMode), limits,
            m_cache.m_options.isLocal, [self](HttpFetchResult result) {
                if (!result.ok || result.status != 200) return self->tryNext(self);
                self->m_cache.offMainThread<std::optional<QImage>>(
                    [body = std::move(result.body)] { return LinkIconCache::decodeIcon(body); },
                    [self](const std::optional<QImage>& icon) {
                        if (icon) return self->m_cache.found(self->m_key, icon);
                        self->tryNext(self);
                    });
            });
    }

    LinkIconCache& m_cache;
    QString m_key;
    QUrl m_base;
    QStringList m_candidates;
    QSet<QString> m_tried;
    qsizetype m_next = 0;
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
    : m_mainQueue(std::move(mainQueue)), m_executor(std::move(executor)), m_options(std::move(options)),
      m_directory(m_options.directory.isEmpty() ? defaultDirectory() : m_options.directory)
{
    // The icon files are named by host, so the folder tells which sites the user copied links to:
    // it is the user's alone, and so is the application's cache folder above the default one. A
    // folder that cannot be made only means that icons stay in memory.
    const QString parent = QFileInfo(m_directory).absolutePath();
    const bool ownParent = m_options.directory.isEmpty();
    (void)QDir().mkpath(ownParent ? QFileInfo(parent).absolutePath() : parent);
    if (ownParent) (void)PrivateFiles::folder(parent);
    (void)PrivateFiles::folder(m_directory);
}

// The lifetime ends first, so nothing comes back to the cache once it is going; the fetches go with
// their manager.
LinkIconCache::~LinkIconCache() = default;

QString LinkIconCache::filePath(const QString& key) const
{
    return m_directory + u'/' + LinkPageScan::iconFileName(LinkPageScan::hostKey(key));
}

void LinkIconCache::icon(const QString& host, std::function<void(std::optional<QImage>)> done)
{
    m_mainQueue->async(m_lifetime,
                       [this, host, done = std::move(done)]() mutable { lookUp(host, std::move(done)); });
}

void LinkIconCache::lookUp(const QString& host, Done done)
{
    const QString key = LinkPageScan::hostKey(host);
    if (key.isEmpty() || !isValidHost(key)) return done(std::nullopt);
    if (const auto known = m_memory.constFind(key); known != m_memory.cend()) return done(*known);
    if (m_missing.contains(key)) return done(std::nullopt);
    if (const auto running = m_inFlight.find(key); running != m_inFlight.end()) {
        running->push_back(std::move(done));
        return;
    }
    m_inFlight[key].push_back(std::move(done));
    // The folder first: an icon kept from an earlier run needs no network.
    offMainThread<std::optional<QImage>>([path = filePath(key)] { return readIconFile(path); },
                                         [this, key](const std::optional<QImage>& stored) {
                                             if (!stored) return startSearch(key);
                                             m_memory.insert(key, *stored);
                                             answer(key, stored);
                                         });
}

void LinkIconCache::startSearch(const QString& key)
{
    if (!m_manager) m_manager = BoundedHttpGet::makeManager();
    Search::start(*this, key);
}

void LinkIconCache::found(const QString& key, const std::optional<QImage>& icon)
{
    if (icon) {
        m_memory.insert(key, *icon);
        // Private like its folder; a write that fails leaves the icon in memory only.
        m_executor->post([icon = *icon, path = filePath(key)] {
            QByteArray png;
            QBuffer buffer(&png);
            if (buffer.open(QIODevice::WriteOnly) && icon.save(&buffer, "PNG"))
                (void)FileWriting::replace(path, png, PrivateFiles::kFileMode);
        });
    } else {
        m_missing.insert(key);
    }
    answer(key, icon);
}

void LinkIconCache::answer(const QString& key, const std::optional<QImage>& icon)
{
    const auto waiting = m_inFlight.take(key);
    for (const auto& done : waiting)
        done(icon);
}

} // namespace tulvo
