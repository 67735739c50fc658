#pragma once

// English dictionary entries from WordNet's offline data (the system's WordNet database, read by its C
// library). An entry is built directly from WordNet's synsets, not from text:
//
// - the headword is the word as WordNet lists it (lower case), or its base form when only that is
//   listed ("ran" gives "run", "geese" gives "goose");
// - one sense per synset of the word and of its base forms, nouns first, then verbs, adjectives and
//   adverbs, each in WordNet's order of frequency; the part of speech is "noun", "verb", "adjective"
//   or "adverb"; the definition is the synset's gloss without its quoted examples; the examples are
//   the first `examplesPerSense` quoted examples of the gloss;
// - WordNet has no pronunciations, inflection tables or phrases: those lists stay empty.
//
// Words longer than `maximumWordLength` characters or with characters other than ASCII letters,
// digits, spaces, hyphens, apostrophes and full stops have no entry: WordNet's data is English in
// ASCII, and its C library copies words into fixed buffers.
//
// Threads: WordNet's C library keeps its open files and search results in process-wide state and is
// not thread-safe. Every call into it is made under this source's one lock, so the program makes ONE
// WordNetDictionarySource and shares it; calls from several threads then take turns.

#include "translation/DictionarySource.h"

#include <mutex>
#include <optional>

namespace tulvo {

class WordNetDictionarySource final : public DictionarySource {
public:
    static constexpr qsizetype maximumWordLength = 64;
    static constexpr qsizetype examplesPerSense = 3;

    WordNetDictionarySource() = default;
    WordNetDictionarySource(const WordNetDictionarySource&) = delete;
    WordNetDictionarySource& operator=(const WordNetDictionarySource&) = delete;

    // Opens WordNet's data on first use; false when it cannot be read.
    bool isAvailable() override;
    std::optional<DictionaryEntry> entry(const QString& word) override;

private:
    // Opens the data once; the lock is held.
    bool openLocked();

    std::mutex m_mutex;
    // None until the first call tried to open the data.
    std::optional<bool> m_opened;
};

} // namespace tulvo
