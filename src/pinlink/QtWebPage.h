#pragma once

// The live page of a link pin over Qt WebEngine (WebEngineModule.h). Every page shares one
// off-the-record profile, made with the first page and parented to the application, so it outlives
// every page; nothing a page stores reaches the disk.

#include <QUrl>

#include <functional>

class QWidget;

namespace tulvo::QtWebPage {

QWidget* make(const QUrl& url, std::function<void()> onFailed);

} // namespace tulvo::QtWebPage
