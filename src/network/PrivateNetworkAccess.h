#pragma once

// The set-up that every HTTP access of the program shares: nothing of one exchange is kept for the
// next. No cookie jar that keeps or hands out anything, no cache, and redirects come back to the
// caller instead of being followed (a caller that follows one checks the target first).

#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tulvo::PrivateNetworkAccess {

// A manager set up so. Made on, and used from, one thread.
std::unique_ptr<QNetworkAccessManager> makeManager();

// The request's side of the same: no cookies loaded or saved, nothing read from or written to a
// cache, redirects handed back.
void configure(QNetworkRequest& request);

} // namespace tulvo::PrivateNetworkAccess
