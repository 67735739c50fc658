#include "translation/DictionaryEntry.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tulvo {

namespace dictionary_entry_detail {

void putTranslation(nlohmann::ordered_json& json, const std::optional<QString>& translation)
{
    if (translation) json["translation"] = coding::utf8(*translation);
}

template <typename Element, typename Decode>
Decoded<std::vector<Element>> decodeList(const nlohmann::json& object, std::string_view key,
                                         const coding::CodingPath& path, Decode decode)
{
    auto array = coding::requireArray(object, key, path);
    if (!array) return std::unexpected(array.error());
    const coding::CodingPath listPath = coding::appending(path, key);
    std::vector<Element> elements;
    elements.reserve((*array)->size());
    for (std::size_t index = 0; index < (*array)->size(); ++index) {
        const coding::CodingPath elementPath = coding::appending(listPath, index);
        const nlohmann::json& value = (**array)[index];
        if (auto object = coding::requireObject(value, elementPath); !object)
            return std::unexpected(object.error());
        auto element = decode(value, elementPath);
        if (!element) return std::unexpected(element.error());
        elements.push_back(std::move(*element));
    }
    return elements;
}

// A label and a value: a phonetic and a word form share the shape.
template <typename Labelled>
Decoded<Labelled> decodeLabelled(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto label = coding::requireString(json, "label", path);
    if (!label) return std::unexpected(label.error());
    auto value = coding::requireString(json, "value", path);
    if (!value) return std::unexpected(value.error());
    return Labelled{*label, *value};
}

Decoded<DictionaryEntry::Example> decodeExample(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto text = coding::requireString(json, "text", path);
    if (!text) return std::unexpected(text.error());
    auto translation = coding::optionalString(json, "translation", path);
    if (!translation) return std::unexpected(translation.error());
    return DictionaryEntry::Example{*text, *translation};
}

Decoded<DictionaryEntry::Sense> decodeSense(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto partOfSpeech = coding::requireString(json, "partOfSpeech", path);
    if (!partOfSpeech) return std::unexpected(partOfSpeech.error());
    auto definition = coding::requireString(json, "definition", path);
    if (!definition) return std::unexpected(definition.error());
    auto examples = decodeList<DictionaryEntry::Example>(json, "examples", path, decodeExample);
    if (!examples) return std::unexpected(examples.error());
    auto translation = coding::optionalString(json, "translation", path);
    if (!translation) return std::unexpected(translation.error());
    return DictionaryEntry::Sense{*partOfSpeech, *definition, std::move(*examples), *translation};
}

Decoded<DictionaryEntry::Phrase> decodePhrase(const nlohmann::json& json, const coding::CodingPath& path)
{
    auto text = coding::requireString(json, "text", path);
    if (!text) return std::unexpected(text.error());
    auto meaning = coding::requireString(json, "meaning", path);
    if (!meaning) return std::unexpected(meaning.error());
    auto translation = coding::optionalString(json, "translation", path);
    if (!translation) return std::unexpected(translation.error());
    return DictionaryEntry::Phrase{*text, *meaning, *translation};
}

QString senseId(std::size_t sense)
{
    return QStringLiteral("sense.%1").arg(sense);
}

QString exampleId(std::size_t sense, std::size_t example)
{
    return QStringLiteral("example.%1.%2").arg(sense).arg(example);
}

QString phraseId(std::size_t phrase)
{
    return QStringLiteral("phrase.%1").arg(phrase);
}

// Writes a non-empty answer for `id` into `translation`; anything else leaves it as it was.
void applyAnswer(const QHash<QString, QString>& answers, const QString& id,
                 std::optional<QString>& translation)
{
    const auto answer = answers.constFind(id);
    if (answer != answers.constEnd() && !answer->isEmpty()) translation = *answer;
}

} // namespace dictionary_entry_detail

bool DictionaryEntry::isEmpty() const
{
    return phonetics.empty() && senses.empty() && phrases.empty() && forms.empty();
}

bool DictionaryEntry::isBilingual() const
{
    return std::ranges::any_of(senses, [](const Sense& sense) { return sense.translation.has_value(); }) ||
           std::ranges::any_of(phrases, [](const Phrase& phrase) { return phrase.translation.has_value(); });
}

std::vector<DictionaryEntry::Example> DictionaryEntry::allExamples() const
{
    std::vector<Example> examples;
    for (const Sense& sense : senses)
        examples.insert(examples.end(), sense.examples.begin(), sense.examples.end());
    return examples;
}

nlohmann::ordered_json DictionaryEntry::toJson() const
{
    using namespace dictionary_entry_detail;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["headword"] = coding::utf8(headword);
    json["phonetics"] = nlohmann::ordered_json::array();
    for (const Phonetic& phonetic : phonetics)
        json["phonetics"].push_back(
            {{"label", coding::utf8(phonetic.label)}, {"value", coding::utf8(phonetic.value)}});
    json["forms"] = nlohmann::ordered_json::array();
    for (const WordForm& form : forms)
        json["forms"].push_back({{"label", coding::utf8(form.label)}, {"value", coding::utf8(form.value)}});
    json["senses"] = nlohmann::ordered_json::array();
    for (const Sense& sense : senses) {
        nlohmann::ordered_json senseJson = nlohmann::ordered_json::object();
        senseJson["partOfSpeech"] = coding::utf8(sense.partOfSpeech);
        senseJson["definition"] = coding::utf8(sense.definition);
        senseJson["examples"] = nlohmann::ordered_json::array();
        for (const Example& example : sense.examples) {
            nlohmann::ordered_json exampleJson = {{"text", coding::utf8(example.text)}};
            putTranslation(exampleJson, example.translation);
            senseJson["examples"].push_back(std::move(exampleJson));
        }
        putTranslation(senseJson, sense.translation);
        json["senses"].push_back(std::move(senseJson));
    }
    json["phrases"] = nlohmann::ordered_json::array();
    for (const Phrase& phrase : phrases) {
        nlohmann::ordered_json phraseJson = {{"text", coding::utf8(phrase.text)},
                                             {"meaning", coding::utf8(phrase.meaning)}};
        putTranslation(phraseJson, phrase.translation);
        json["phrases"].push_back(std::move(phraseJson));
    }
    return json;
}

Decoded<DictionaryEntry> DictionaryEntry::fromJson(const nlohmann::json& json, const coding::CodingPath& path)
{
    using namespace dictionary_entry_detail;
    if (auto object = coding::requireObject(json, path); !object) return std::unexpected(object.error());
    auto headword = coding::requireString(json, "headword", path);
    if (!headword) return std::unexpected(headword.error());
    auto phonetics = decodeList<Phonetic>(json, "phonetics", path, decodeLabelled<Phonetic>);
    if (!phonetics) return std::unexpected(phonetics.error());
    auto forms = decodeList<WordForm>(json, "forms", path, decodeLabelled<WordForm>);
    if (!forms) return std::unexpected(forms.error());
    auto senses = decodeList<Sense>(json, "senses", path, decodeSense);
    if (!senses) return std::unexpected(senses.error());
    auto phrases = decodeList<Phrase>(json, "phrases", path, decodePhrase);
    if (!phrases) return std::unexpected(phrases.error());
    return DictionaryEntry{*headword, std::move(*phonetics), std::move(*forms), std::move(*senses),
                           std::move(*phrases)};
}

namespace DictionaryBilingual {

std::vector<TranslationRequest> requestTexts(const DictionaryEntry& entry)
{
    using namespace dictionary_entry_detail;
    std::vector<TranslationRequest> requests;
    for (std::size_t i = 0; i < entry.senses.size(); ++i) {
        const DictionaryEntry::Sense& sense = entry.senses[i];
        if (!sense.definition.isEmpty()) requests.push_back({senseId(i), sense.definition});
        for (std::size_t j = 0; j < sense.examples.size(); ++j) {
            if (!sense.examples[j].text.isEmpty())
                requests.push_back({exampleId(i, j), sense.examples[j].text});
        }
    }
    for (std::size_t k = 0; k < entry.phrases.size(); ++k) {
        if (!entry.phrases[k].text.isEmpty()) requests.push_back({phraseId(k), entry.phrases[k].text});
    }
    return requests;
}

DictionaryEntry applying(const QHash<QString, QString>& answers, const DictionaryEntry& entry)
{
    using namespace dictionary_entry_detail;
    DictionaryEntry result = entry;
    for (std::size_t i = 0; i < result.senses.size(); ++i) {
        DictionaryEntry::Sense& sense = result.senses[i];
        applyAnswer(answers, senseId(i), sense.translation);
        for (std::size_t j = 0; j < sense.examples.size(); ++j)
            applyAnswer(answers, exampleId(i, j), sense.examples[j].translation);
    }
    for (std::size_t k = 0; k < result.phrases.size(); ++k)
        applyAnswer(answers, phraseId(k), result.phrases[k].translation);
    return result;
}

} // namespace DictionaryBilingual

} // namespace tulvo
