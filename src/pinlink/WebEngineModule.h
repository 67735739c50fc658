#pragma once

// Qt WebEngine (Chromium and its own process) is a module of its own (core/ModuleLoader.h): the first
// link pinned maps it, a launch never does. The application reaches it through LoadedWebPages; the
// tests link its implementation.
//
// The module's one entry point, `tulvo_webengine_functions`, gives the table below.

#include <QUrl>

#include <functional>

class QWidget;

namespace tulvo::webengine_module {

inline constexpr char name[] = "tulvo-webengine";
inline constexpr char entry[] = "tulvo_webengine_functions";

struct Functions {
    // A view loading `url` at once in the module's one off-the-record profile (no cookies, cache or
    // storage kept on disk), or none where the engine cannot draw (no GL context can be made).
    // `onFailed` is called on the main thread, at most once, when the page's renderer ends
    // abnormally; the caller then shows something else in its place. Main thread.
    QWidget* (*makePage)(const QUrl& url, std::function<void()> onFailed);
};

using Entry = const Functions* (*)();

} // namespace tulvo::webengine_module
