#pragma once

// The model of the translation history page: the remembered translations from the last reload
// (newest first, less those deleted on the page since), the search text, and whether the clear-all
// confirmation is showing. It reloads when asked (the page does when it is shown) and after every
// change of a translation preference while it lives.
//
// Threads: main thread. The history store's calls wait for its queue, so they run on the background
// executor, one after the other in the order they were asked for; a reload's entries come back on the
// main queue while the model lives. A reload overtaken by a newer one, or by a deletion, is dropped.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "core/Subscription.h"
#include "translation/TranslationHistoryEntry.h"

#include <QLocale>
#include <QObject>

#include <memory>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class TranslationHistoryStore;
class TranslationPreferences;

class TranslationHistoryModel final : public QObject {
    Q_OBJECT
public:
    // Everything given by reference must outlive the model.
    struct Deps {
        TranslationHistoryStore& store;
        TranslationPreferences& preferences;
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        const Localizer& texts;
    };

    explicit TranslationHistoryModel(Deps deps, QObject* parent = nullptr);
    ~TranslationHistoryModel() override;

    const std::vector<TranslationHistoryEntry>& all() const { return m_all; }
    // No reload has answered yet.
    bool isLoading() const { return !m_loaded; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool showing);

    // The entries that match the query, in their order.
    std::vector<TranslationHistoryEntry> filtered() const;
    // Whether new translations are remembered.
    bool historyEnabled() const;
    // How many entries there are and for how long they are kept; or why there are none.
    QString subtitle() const;

    // Reads the store anew (at most 2000 entries inside the retention window).
    void reload();
    // Removes the entry from the list at once and from the store.
    void remove(const QString& id);
    // Empties the list at once and the store; the query stays.
    void clearAll();

    // An entry's time, short date and short time in `locale`.
    static QString timestamp(TimePoint createdAt, const QLocale& locale);

Q_SIGNALS:
    // The list, the query or the confirmation changed.
    void changed();

private:
    Deps m_deps;
    std::vector<TranslationHistoryEntry> m_all;
    QString m_query;
    bool m_confirmClear = false;
    bool m_loaded = false;
    // Counts the reloads asked for; only the last one's answer is taken.
    std::uint64_t m_generation = 0;
    bool m_reloadPending = false;
    Subscription m_preferencesSubscription;
    // The store's calls in the order they were made.
    SerialQueue m_queue;
    // Last: ends first, so no answer reaches a model that is going.
    Lifetime m_lifetime;
};

} // namespace tulvo
