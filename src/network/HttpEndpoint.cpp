#include "network/HttpEndpoint.h"

#include <QHostAddress>

namespace tulvo::HttpEndpoint {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    QString literal = host;
    if (literal.startsWith(u'[') && literal.endsWith(u']')) literal = literal.sliced(1, literal.size() - 2);
    const QHostAddress address(literal);
    return !address.isNull() && address.isLoopback();
}

bool mayCarryCredentials(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    return scheme == u"http" && isLoopbackHost(url.host());
}

} // namespace tulvo::HttpEndpoint
