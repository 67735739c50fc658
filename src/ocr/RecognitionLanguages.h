#pragma once

// The recognition languages in force, for text recognition that runs off the main thread: made on
// the main thread from the text recognition settings, it follows them there and hands a copy of the
// list to any thread.

#include "core/Subscription.h"

#include <QStringList>

#include <mutex>

namespace tulvo {

class SettingsService;

class RecognitionLanguages {
public:
    // Reads the record now and follows it while it lives. Main thread; `settings` need not outlive
    // it.
    explicit RecognitionLanguages(SettingsService& settings);

    RecognitionLanguages(const RecognitionLanguages&) = delete;
    RecognitionLanguages& operator=(const RecognitionLanguages&) = delete;

    // OCRLanguagePreference::languages() of the stored list, as last changed. Any thread.
    QStringList current() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_languages;
    // Last, so that it ends before the list it writes.
    Subscription m_subscription;
};

} // namespace tulvo
