#include "linkpreview/BoundedHttpGet.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "network/PrivateNetworkAccess.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <optional>

namespace tulvo {

namespace {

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
        : QObject(&manager), m_manager(manager), m_mainQueue(mainQueue), m_limits(limits),
          m_isLocal(std::move(isLocal)), m_done(std::move(done))
    {
        if (!m_isLocal) m_isLocal = isLocalAddress;
    }

    void begin(const QUrl& url)
    {
        m_origin = url;
        const double seconds = std::chrono::duration<double>(m_limits.timeout).count();
        m_timeout = m_mainQueue.after(seconds, m_lifetime, [this] { fail(); });
        request(url);
    }

private:
    void request(const QUrl& url)
    {
        if (!isWebURL(url) || url.host().isEmpty()) return fail();
        m_current = url;
        m_body.clear();
        QNetworkRequest request(url);
        PrivateNetworkAccess::configure(request);
        request.setRawHeader("Accept", "text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.5");
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64)"));
        m_reply = m_manager.get(request);
        m_reply->setReadBufferSize(m_limits.maxBytes + 1);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readAvailable(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
    }

    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void readAvailable()
    {
        if (!m_reply) return;
        m_body += m_reply->read(m_limits.maxBytes + 1 - m_body.size());
        if (m_body.size() <= m_limits.maxBytes) return;
        if (isRedirectStatus(status()) || !m_limits.cutLongBodies) return fail();
        m_body.truncate(m_limits.maxBytes);
        succeed(true);
    }

    void replyFinished()
    {
        readAvailable();
        if (!m_reply) return;
        const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return fail();
        const QNetworkReply::NetworkError error = m_reply->error();
        // Transport and protocol failures (as opposed to an HTTP status the server chose).
        if ((error >= 1 && error < 200) || (error >= 300 && error < 400)) return fail();
        const int status = code.toInt();
        if (isRedirectStatus(status) && m_reply->hasRawHeader("Location"))
            return redirect(m_current.resolved(QUrl(QString::fromUtf8(m_reply->rawHeader("Location")))));
        succeed(false);
    }

    void redirect(const QUrl& target)
    {
        dropReply();
        if (++m_redirects > m_limits.maxRedirects || !isWebURL(target) || target.host().isEmpty())
            return fail();
        if (!m_originAddresses) {
            QHostInfo::lookupHost(m_origin.host(), this, [this, target](const QHostInfo& info) {
                // An origin that cannot be resolved now has no address a redirect may stay on.
                m_originAddresses = info.addresses();
                followRedirect(target);
            });
            return;
        }
        followRedirect(target);
    }

    // A local address is reached only where the copied link itself pointed: a page elsewhere,
    // or a local service, must not send the fetch on to another machine's or service's private
    // address (such as a cloud metadata address).
    void followRedirect(const QUrl& target)
    {
        QHostInfo::lookupHost(target.host(), this, [this, target](const QHostInfo& info) {
            const QList<QHostAddress> addresses = info.addresses();
            if (addresses.isEmpty()) return fail();
            for (const QHostAddress& address : addresses) {
                if (m_isLocal(address) && !isOriginAddress(address)) return fail();
            }
            request(target);
        });
    }

    bool isOriginAddress(const QHostAddress& address) const
    {
        return std::ranges::any_of(*m_originAddresses, [&](const QHostAddress& origin) {
            return origin.isEqual(address, QHostAddress::TolerantConversion);
        });
    }

    void succeed(bool cut)
    {
        HttpFetchResult result;
        result.ok = true;
        result.status = status();
        result.body = std::move(m_body);
        result.cut = cut;
        result.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.url = m_current;
        finish(std::move(result));
    }

    void fail() { finish(HttpFetchResult{}); }

    void dropReply()
    {
        if (!m_reply) return;
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }

    void finish(HttpFetchResult result)
    {
        if (m_finished) return;
        m_finished = true;
        m_timeout.cancel();
        dropReply();
        deleteLater();
        if (m_done) std::exchange(m_done, nullptr)(std::move(result));
    }

    QNetworkAccessManager& m_manager;
    MainQueue& m_mainQueue;
    HttpFetchLimits m_limits;
    AddressClassifier m_isLocal;
    std::function<void(HttpFetchResult)> m_done;
    QUrl m_origin;
    QUrl m_current;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    int m_redirects = 0;
    std::optional<QList<QHostAddress>> m_originAddresses; // resolved at the first redirect
    bool m_finished = false;
    Cancellable m_timeout;
    Lifetime m_lifetime; // last: ends first, so the time limit never fires into a deleted fetch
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
    return PrivateNetworkAccess::makeManager();
}

} // namespace BoundedHttpGet

} // namespace tulvo
