#include "platform/wordnet/WordNetDictionarySource.h"

#include <QRegularExpression>
#include <QSet>

#include <wn.h>

#include <array>
#include <string>

namespace tulvo {

namespace wordnet_detail {

struct PartOfSpeech {
    int wordNetPart;
    const char* name;
};

// In the order an entry lists its senses.
constexpr std::array<PartOfSpeech, 4> partsOfSpeech = {{
    {NOUN, "noun"},
    {VERB, "verb"},
    {ADJ, "adjective"},
    {ADV, "adverb"},
}};

bool isAcceptedCharacter(QChar character)
{
    const char16_t unit = character.unicode();
    return (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u' ' || unit == u'-' ||
           unit == u'\'' || unit == u'.';
}

// The word as WordNet's index spells it ("ice cream" is "ice_cream"), or none when it cannot be in it.
std::optional<std::string> searchForm(const QString& word)
{
    const QString simplified = word.simplified().toLower();
    if (simplified.isEmpty() || simplified.size() > WordNetDictionarySource::maximumWordLength)
        return std::nullopt;
    if (!std::ranges::all_of(simplified, isAcceptedCharacter)) return std::nullopt;
    QString underscored = simplified;
    underscored.replace(u' ', u'_');
    return underscored.toStdString();
}

// A lemma as shown: underscores are spaces.
QString shownForm(const char* lemma)
{
    return QString::fromUtf8(lemma).replace(u'_', u' ');
}

// WordNet's gloss "(definition; \"example\"; \"example\")" split into the definition and its examples.
std::pair<QString, std::vector<DictionaryEntry::Example>> definitionAndExamples(const char* gloss)
{
    QString text = QString::fromUtf8(gloss).trimmed();
    if (text.startsWith(u'(') && text.endsWith(u')')) text = text.mid(1, text.size() - 2).trimmed();

    static const QRegularExpression firstExample(QStringLiteral(";\\s*\""));
    const QRegularExpressionMatch start = firstExample.match(text);
    if (!start.hasMatch()) return {text, {}};

    QString definition = text.left(start.capturedStart()).trimmed();
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    std::vector<DictionaryEntry::Example> examples;
    for (QRegularExpressionMatchIterator matches = quoted.globalMatch(text, start.capturedStart());
         matches.hasNext() && std::ssize(examples) < WordNetDictionarySource::examplesPerSense;) {
        const QString example = matches.next().captured(1).trimmed();
        if (!example.isEmpty()) examples.push_back({example});
    }
    return {definition, examples};
}

// The word itself and its base forms in one part of speech, without repeats. The lock is held.
std::vector<std::string> lemmaCandidates(const std::string& word, int part)
{
    std::vector<std::string> candidates = {word};
    std::string buffer = word;
    for (const char* base = morphstr(buffer.data(), part); base != nullptr; base = morphstr(nullptr, part)) {
        if (std::ranges::find(candidates, base) == candidates.end()) candidates.emplace_back(base);
    }
    return candidates;
}

} // namespace wordnet_detail

bool WordNetDictionarySource::openLocked()
{
    if (!m_opened) m_opened = wninit() == 0;
    return *m_opened;
}

bool WordNetDictionarySource::isAvailable()
{
    std::scoped_lock lock(m_mutex);
    return openLocked();
}

std::optional<DictionaryEntry> WordNetDictionarySource::entry(const QString& word)
{
    using namespace wordnet_detail;
    const std::optional<std::string> searched = searchForm(word);
    if (!searched) return std::nullopt;

    std::scoped_lock lock(m_mutex);
    if (!openLocked()) return std::nullopt;

    DictionaryEntry entry;
    std::optional<QString> baseHeadword;
    for (const PartOfSpeech& part : partsOfSpeech) {
        QSet<long> seen;
        for (const std::string& candidate : lemmaCandidates(*searched, part.wordNetPart)) {
            std::string buffer = candidate;
            SynsetPtr synsets = findtheinfo_ds(buffer.data(), part.wordNetPart, SYNS, ALLSENSES);
            if (synsets == nullptr) continue;
            if (candidate == *searched)
                entry.headword = shownForm(candidate.c_str());
            else if (!baseHeadword)
                baseHeadword = shownForm(candidate.c_str());
            for (SynsetPtr synset = synsets; synset != nullptr; synset = synset->nextss) {
                if (synset->defn == nullptr || seen.contains(synset->hereiam)) continue;
                seen.insert(synset->hereiam);
                auto [definition, examples] = definitionAndExamples(synset->defn);
                if (!definition.isEmpty())
                    entry.senses.push_back({QString::fromLatin1(part.name), definition, std::move(examples)});
            }
            free_syns(synsets);
        }
    }
    if (entry.senses.empty()) return std::nullopt;
    if (entry.headword.isEmpty()) entry.headword = baseHeadword.value_or(shownForm(searched->c_str()));
    return entry;
}

} // namespace tulvo
