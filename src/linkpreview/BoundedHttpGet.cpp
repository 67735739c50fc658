#include "linkpreview/BoundedHttpGet.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <optional>

namespace tulvo {

namespace {

// Keeps no cookie and hands none out.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isLocalIPv4(quint32 address)
{
    const auto inRange = [address](quint32 network, int prefix) {
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return (address & mask) == network;
    };
    return inRange(0x00000000, 8)     // "this network"
           || inRange(0x0A000000, 8)  // 10/8
           || inRange(0x64400000, 10) // 100.64/10, shared address space
           || inRange(0x7F000000, 8)  // loopback
           || inRange(0xA9FE0000, 16) // link-local
           || inRange(0xAC100000, 12) // 172.16/12
           || inRange(0xC0A80000, 16) // 192.168/16
           || inRange(0xE0000000, 4)  // multicast
           || inRange(0xF0000000, 4); // reserved and broadcast
}

class Fetch final : public QObject {
public:
    Fetch(QNetworkAccessManager& manager, MainQueue& mainQueue, HttpFetchLimits limits,
          AddressClassifier isLocal, std::function<void(HttpFetchResult)> done)
        : QObject(&manager), manager_(manager), mainQueue_(mainQueue), limits_(limits),
          isLocal_(std::move(isLocal)), done_(std::move(done))
    {
        if (!isLocal_) isLocal_ = isLocalAddress;
    }

    void begin(const QUrl& url)
    {
        origin_ = url;
        const double seconds = std::chrono::duration<double>(limits_.timeout).count();
        timeout_ = mainQueue_.after(seconds, lifetime_, [this] { fail(); });
        request(url);
    }

private:
    void request(const QUrl& url)
    {
        if (!isWebURL(url) || url.host().isEmpty()) return fail();
        current_ = url;
        body_.clear();
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Accept", "text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.5");
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64)"));
        reply_ = manager_.get(request);
        reply_->setReadBufferSize(limits_.maxBytes + 1);
        connect(reply_, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { replyFinished(); });
    }

    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void readAvailable()
    {
        if (!reply_) return;
        body_ += reply_->read(limits_.maxBytes + 1 - body_.size());
        if (body_.size() <= limits_.maxBytes) return;
        if (isRedirectStatus(status()) || !limits_.cutLongBodies) return fail();
        body_.truncate(limits_.maxBytes);
        succeed(true);
    }

    void replyFinished()
    {
        readAvailable();
        if (!reply_) return;
        const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return fail();
        const QNetworkReply::NetworkError error = reply_->error();
        // Transport and protocol failures (as opposed to an HTTP status the server chose).
        if ((error >= 1 && error < 200) || (error >= 300 && error < 400)) return fail();
        const int status = code.toInt();
        if (isRedirectStatus(status) && reply_->hasRawHeader("Location"))
            return redirect(current_.resolved(QUrl(QString::fromUtf8(reply_->rawHeader("Location")))));
        succeed(false);
    }

    void redirect(const QUrl& target)
    {
        dropReply();
        if (++redirects_ > limits_.maxRedirects || !isWebURL(target) || target.host().isEmpty())
            return fail();
        if (!originIsPublic_) {
            QHostInfo::lookupHost(origin_.host(), this, [this, target](const QHostInfo& info) {
                bool local = false;
                for (const QHostAddress& address : info.addresses())
                    local = local || isLocal_(address);
                // An origin that cannot be resolved now is held to the strict rule.
                originIsPublic_ = !local;
                followRedirect(target);
            });
            return;
        }
        followRedirect(target);
    }

    void followRedirect(const QUrl& target)
    {
        if (!*originIsPublic_) return request(target);
        QHostInfo::lookupHost(target.host(), this, [this, target](const QHostInfo& info) {
            const QList<QHostAddress> addresses = info.addresses();
            bool local = addresses.isEmpty();
            for (const QHostAddress& address : addresses)
                local = local || isLocal_(address);
            if (local) return fail();
            request(target);
        });
    }

    void succeed(bool cut)
    {
        HttpFetchResult result;
        result.ok = true;
        result.status = status();
        result.body = std::move(body_);
        result.cut = cut;
        result.contentType = reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.url = current_;
        finish(std::move(result));
    }

    void fail() { finish(HttpFetchResult{}); }

    void dropReply()
    {
        if (!reply_) return;
        QNetworkReply* reply = std::exchange(reply_, nullptr);
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }

    void finish(HttpFetchResult result)
    {
        if (finished_) return;
        finished_ = true;
        timeout_.cancel();
        dropReply();
        deleteLater();
        if (done_) std::exchange(done_, nullptr)(std::move(result));
    }

    QNetworkAccessManager& manager_;
    MainQueue& mainQueue_;
    HttpFetchLimits limits_;
    AddressClassifier isLocal_;
    std::function<void(HttpFetchResult)> done_;
    QUrl origin_;
    QUrl current_;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    int redirects_ = 0;
    std::optional<bool> originIsPublic_;
    bool finished_ = false;
    Cancellable timeout_;
    Lifetime lifetime_; // last: ends first, so the time limit never fires into a deleted fetch
};

} // namespace

bool isLocalAddress(const QHostAddress& address)
{
    if (address.isNull()) return true;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) return isLocalIPv4(ipv4);
    return address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() ||
           address.isUniqueLocalUnicast() || address.isMulticast() ||
           address == QHostAddress(QHostAddress::AnyIPv6);
}

bool isWebURL(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

namespace BoundedHttpGet {

void start(QNetworkAccessManager& manager, MainQueue& mainQueue, const QUrl& url,
           const HttpFetchLimits& limits, const AddressClassifier& isLocal,
           std::function<void(HttpFetchResult)> done)
{
    (new Fetch(manager, mainQueue, limits, isLocal, std::move(done)))->begin(url);
}

std::unique_ptr<QNetworkAccessManager> makeManager()
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setCookieJar(new RefusingCookieJar(manager.get()));
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return manager;
}

} // namespace BoundedHttpGet

} // namespace tulvo
