#include "translationsettings/TranslationHistoryModel.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferences.h"

#include <QDateTime>

#include <algorithm>

namespace tulvo {

TranslationHistoryModel::TranslationHistoryModel(Deps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_queue(m_deps.executor, "translation.historyPage")
{
    m_preferencesSubscription = m_deps.preferences.subscribe(m_lifetime.bind([this] { reload(); }));
}

TranslationHistoryModel::~TranslationHistoryModel()
{
    // The queue's remaining calls are the store's own work (a removal must still reach the file);
    // their answers no longer reach the model.
    m_lifetime.end();
}

void TranslationHistoryModel::setQuery(const QString& query)
{
    if (query == m_query) return;
    m_query = query;
    Q_EMIT changed();
}

void TranslationHistoryModel::setConfirmClear(bool showing)
{
    if (showing == m_confirmClear) return;
    m_confirmClear = showing;
    Q_EMIT changed();
}

std::vector<TranslationHistoryEntry> TranslationHistoryModel::filtered() const
{
    return TranslationHistoryPruning::filter(m_all, m_query);
}

bool TranslationHistoryModel::historyEnabled() const
{
    return m_deps.preferences.historyEnabled();
}

QString TranslationHistoryModel::subtitle() const
{
    const Localizer& texts = m_deps.texts;
    if (!historyEnabled()) return texts.string(QStringLiteral("translate.history.off"));
    if (m_all.empty()) return texts.string(QStringLiteral("translate.history.desc"));
    const auto words = std::ranges::count_if(m_all, [](const auto& entry) { return entry.isWord; });
    const int days = m_deps.preferences.historyDays();
    const QString retention = days == 0 ? texts.string(QStringLiteral("history.forever"))
                                        : texts.text(QStringLiteral("translate.history.window"), days);
    // Each count takes its own plural form, so the two are separate texts.
    const QString counts =
        texts.text(QStringLiteral("translate.history.summary"),
                   texts.text(QStringLiteral("translate.history.translations"), qint64(m_all.size())),
                   texts.text(QStringLiteral("translate.history.words"), qint64(words)));
    return counts + QStringLiteral(" \u00B7 ") + retention;
}

void TranslationHistoryModel::reload()
{
    const std::uint64_t generation = ++m_generation;
    m_reloadPending = true;
    const int days = m_deps.preferences.historyDays();
    TranslationHistoryStore& store = m_deps.store;
    auto answer = onMainThread<std::vector<TranslationHistoryEntry>>(
        m_deps.mainQueue, m_lifetime,
        [this, generation](const std::vector<TranslationHistoryEntry>& entries) {
            if (generation != m_generation) return;
            m_reloadPending = false;
            m_loaded = true;
            m_all = entries;
            Q_EMIT changed();
        });
    m_queue.async([&store, days, answer = std::move(answer)] { answer(store.entries(days)); });
}

void TranslationHistoryModel::remove(const QString& id)
{
    std::erase_if(m_all, [&](const auto& entry) { return entry.id == id; });
    TranslationHistoryStore& store = m_deps.store;
    m_queue.async([&store, id] { store.remove(id); });
    // A reload asked for before the removal would bring the entry back: ask again, after it.
    if (m_reloadPending) reload();
    Q_EMIT changed();
}

void TranslationHistoryModel::clearAll()
{
    m_all.clear();
    m_confirmClear = false;
    TranslationHistoryStore& store = m_deps.store;
    m_queue.async([&store] { store.removeAll(); });
    if (m_reloadPending) reload();
    Q_EMIT changed();
}

QString TranslationHistoryModel::timestamp(TimePoint createdAt, const QLocale& locale)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(createdAt * 1000.0)).toLocalTime();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace tulvo
