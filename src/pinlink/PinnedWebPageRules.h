#pragma once

// When a link pin shows the live page. Only web addresses load: http and https with a host. Any other
// scheme (a local file, a script, inline data) would run or read something a copied text chose, so
// those pins show the link's card instead.
//
// The web engine refuses to start as root with its sandbox on, and then ends the whole process: as
// root it is used only when the user turned its sandbox off in the environment
// ("QTWEBENGINE_DISABLE_SANDBOX", or "--no-sandbox" in "QTWEBENGINE_CHROMIUM_FLAGS"). Elsewhere the
// card takes the page's place.

#include <QProcessEnvironment>
#include <QUrl>

namespace tulvo::PinnedWebPageRules {

bool isLoadable(const QUrl& url);

bool canStartWebEngine(bool runsAsRoot, const QProcessEnvironment& environment);
// For this process.
bool canStartWebEngine();

} // namespace tulvo::PinnedWebPageRules
