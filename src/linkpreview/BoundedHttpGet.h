#pragma once

// One GET of an outside web address, bounded in every way a page could abuse:
//   - only http and https, at the start and after every redirect (no file:, data:, ftp: ...);
//   - a time limit for the whole fetch, redirects included, waited for on the main queue's clock;
//   - at most `maxBytes` of the body are read: a longer body is cut there (and the transfer ended)
//     or refused, as the caller chooses;
//   - redirects are followed by hand, at most `maxRedirects` of them, and never lead to a loopback,
//     private, link-local or other local address unless the first address itself resolved to that
//     very address (the redirect's host is resolved and checked before it is requested): a link to
//     a local service may move within that service's host, and no further;
//   - no cookies are sent or kept, no cache, nothing in the body is run.
// Every failure (time-out, transport error, refused redirect, too long a body) is a result without
// `ok`; an HTTP status of any value is an `ok` result that carries it.
//
// Runs on the main thread, where the network access manager it is given lives (the manager works
// asynchronously from the event loop); the callback runs there too, exactly once, unless the manager
// is destroyed first.

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tulvo {

class MainQueue;

struct HttpFetchLimits {
    std::chrono::milliseconds timeout{10'000};
    qint64 maxBytes = 300'000;
    int maxRedirects = 5;
    // Whether a body longer than maxBytes is cut (a page: its start is what counts) or refused (an
    // image, useless in part).
    bool cutLongBodies = true;
};

// Whether an address is one that a redirect must not reach, unless the fetch started there. The
// default is isLocalAddress; tests hand their own to make the loopback server count as public.
using AddressClassifier = std::function<bool(const QHostAddress&)>;

// Loopback, unspecified, private (10/8, 172.16/12, 192.168/16, fc00::/7), shared (100.64/10),
// link-local (169.254/16, fe80::/10), multicast, broadcast and "this network" (0/8) addresses, and
// IPv4-mapped IPv6 forms of those.
bool isLocalAddress(const QHostAddress& address);

// Whether the scheme is one the fetches use.
bool isWebURL(const QUrl& url);

struct HttpFetchResult {
    bool ok = false;
    int status = 0;
    QByteArray body;
    // The body was longer than the limit and was cut.
    bool cut = false;
    QByteArray contentType;
    // The address that answered, after redirects.
    QUrl url;
};

namespace BoundedHttpGet {

void start(QNetworkAccessManager& manager, MainQueue& mainQueue, const QUrl& url,
           const HttpFetchLimits& limits, const AddressClassifier& isLocal,
           std::function<void(HttpFetchResult)> done);

// A network access manager set up for these fetches: no cookie jar that keeps anything, no cache.
// Made on, and used from, the main thread.
std::unique_ptr<QNetworkAccessManager> makeManager();

} // namespace BoundedHttpGet

} // namespace tulvo
