#pragma once

// A dictionary entry for one word: headword, pronunciations, inflected forms, senses with examples and
// phrases, as a plain value. An entry becomes bilingual when translations of its definitions,
// examples and phrases are written next to the texts they translate (DictionaryBilingual).

#include "core/DecodingError.h"
#include "core/KeyedCaseCoding.h"
#include "translation/TranslationTypes.h"

#include <QHash>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace tulvo {

struct DictionaryEntry {
    struct Phonetic {
        // A tag shown with the pronunciation; empty from the dictionary parser.
        QString label;
        // The transcription (an IPA form, a pinyin syllable string).
        QString value;

        bool operator==(const Phonetic&) const = default;
    };

    struct WordForm {
        // The grammatical name of the form ("plural", "past participle"), or empty.
        QString label;
        QString value;

        bool operator==(const WordForm&) const = default;
    };

    struct Example {
        QString text;
        std::optional<QString> translation = std::nullopt;

        bool operator==(const Example&) const = default;
    };

    struct Sense {
        // "noun", "动", ... or empty.
        QString partOfSpeech;
        QString definition;
        std::vector<Example> examples;
        // The translation of `definition`; none until a bilingual answer arrives.
        std::optional<QString> translation = std::nullopt;

        bool operator==(const Sense&) const = default;
    };

    struct Phrase {
        QString text;
        // Its explanation; empty from the dictionary parser.
        QString meaning;
        // The translation of `text`.
        std::optional<QString> translation = std::nullopt;

        bool operator==(const Phrase&) const = default;
    };

    QString headword;
    std::vector<Phonetic> phonetics;
    std::vector<WordForm> forms;
    std::vector<Sense> senses;
    std::vector<Phrase> phrases;

    bool operator==(const DictionaryEntry&) const = default;

    // No phonetics, forms, senses or phrases: callers treat it as no entry for the word, whatever
    // its headword.
    bool isEmpty() const;
    // A sense or a phrase carries a translation (an empty one counts); examples are not consulted.
    bool isBilingual() const;
    // The examples of every sense, sense by sense.
    std::vector<Example> allExamples() const;

    // The stored form: keys named as the fields; an absent translation is left out.
    nlohmann::ordered_json toJson() const;
    // Every key but "translation" is required; unknown keys are ignored.
    static Decoded<DictionaryEntry> fromJson(const nlohmann::json& json, const coding::CodingPath& path = {});
};

// The texts of an entry to translate, each under a stable id ("sense.i", "example.i.j", "phrase.k",
// zero-based positions in the entry's lists), and the answers written back by those ids.
namespace DictionaryBilingual {

// Every non-empty definition, example text and phrase text, in the order: a sense, its examples, the
// next sense, ..., then the phrases. Texts are sent as they stand; translations already present do
// not change the list.
std::vector<TranslationRequest> requestTexts(const DictionaryEntry& entry);

// A copy of `entry` with each non-empty answer written into the translation its id names. Missing or
// empty answers leave a translation as it was; ids that name nothing are ignored.
DictionaryEntry applying(const QHash<QString, QString>& answers, const DictionaryEntry& entry);

} // namespace DictionaryBilingual

} // namespace tulvo
