#pragma once

// Which addresses may receive a credential (an API key in a header): https with a host, or plain
// http to this machine only (a local server the user runs), so that a key never crosses a network
// in clear text. An address with user information ("user:password@host") is refused: a credential
// does not belong in the address.

#include <QUrl>

namespace tulvo::HttpEndpoint {

// "localhost", or an IPv4 address in 127.0.0.0/8, or ::1 (also IPv4-mapped).
bool isLoopbackHost(const QString& host);

bool mayCarryCredentials(const QUrl& url);

} // namespace tulvo::HttpEndpoint
