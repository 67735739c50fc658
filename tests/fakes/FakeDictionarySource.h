#pragma once

// An offline dictionary of the test's entries that counts the words it is asked for. Callable from
// any thread.

#include "translation/DictionarySource.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace tulvo {

class FakeDictionarySource final : public DictionarySource {
public:
    bool isAvailable() override { return true; }
    std::optional<DictionaryEntry> entry(const QString& word) override
    {
        std::lock_guard lock(m_mutex);
        m_asked.push_back(word);
        const auto found = m_entries.constFind(word);
        if (found == m_entries.cend()) return std::nullopt;
        return *found;
    }

    void add(const DictionaryEntry& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.insert(entry.headword, entry);
    }
    QStringList asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

    // A word with one sense of `definition` and one example.
    static DictionaryEntry sample(const QString& word,
                                  const QString& definition = QStringLiteral("a definition"))
    {
        DictionaryEntry entry;
        entry.headword = word;
        DictionaryEntry::Sense sense;
        sense.partOfSpeech = QStringLiteral("noun");
        sense.definition = definition;
        sense.examples.push_back({QStringLiteral("an example"), std::nullopt});
        entry.senses.push_back(std::move(sense));
        return entry;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, DictionaryEntry> m_entries;
    QStringList m_asked;
};

} // namespace tulvo
