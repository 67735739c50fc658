#include "TextExpansion.h"

#include "TextRules.h"

#include <algorithm>
#include <numeric>

namespace tulvo {

namespace {

bool startsWith(const QStringList& text, const QStringList& prefix)
{
    return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// Characters of a text in canonical form, for comparisons under canonical equivalence.
QStringList canonicalCharacters(QStringView text)
{
    return text::graphemeClusters(text::nfc(text));
}

int characterCount(QStringView text)
{
    return static_cast<int>(text::graphemeCount(text));
}

} // namespace

TextExpansionMatcher::TextExpansionMatcher(TextExpansionConfig config,
                                           std::vector<TextExpansionTrigger> triggers)
    : m_config(std::move(config)), m_triggers(std::move(triggers))
{
    rebuild();
}

void TextExpansionMatcher::update(TextExpansionConfig config, std::vector<TextExpansionTrigger> triggers)
{
    m_config = std::move(config);
    m_triggers = std::move(triggers);
    rebuild();
    reset();
}

QString TextExpansionMatcher::comparisonForm(QStringView character) const
{
    return text::nfc(m_config.isCaseSensitive ? character.toString() : text::lowercased(character));
}

void TextExpansionMatcher::rebuild()
{
    // The prefix and the abbreviation are counted apart, and empty abbreviations count too.
    const int prefixLength = characterCount(m_config.prefix);
    m_maxTriggerLength = prefixLength;
    for (const TextExpansionTrigger& trigger : m_triggers) {
        m_maxTriggerLength =
            std::max(m_maxTriggerLength, prefixLength + characterCount(trigger.abbreviation));
    }

    m_tokens.clear();
    m_candidatesByLastCharacter.clear();
    for (const TextExpansionTrigger& trigger : m_triggers) {
        if (trigger.abbreviation.isEmpty()) continue;
        const QString token = m_config.prefix + trigger.abbreviation;
        m_tokens.push_back(Token{
            trigger.clipID, canonicalCharacters(m_config.isCaseSensitive ? token : text::lowercased(token))});
    }

    // A token is blocked when a different token begins with it. In sorted order every token that
    // begins with T follows T (and its equals) directly, so looking at the next different token is
    // enough.
    std::vector<int> order(m_tokens.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, [this](int a, int b) {
        const QStringList& x = m_tokens[a].characters;
        const QStringList& y = m_tokens[b].characters;
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    for (size_t i = 0; i < order.size(); ++i) {
        Token& token = m_tokens[order[i]];
        size_t next = i + 1;
        while (next < order.size() && m_tokens[order[next]].characters == token.characters)
            ++next;
        token.blocked = next < order.size() && startsWith(m_tokens[order[next]].characters, token.characters);
    }

    for (int i = 0; i < static_cast<int>(m_tokens.size()); ++i) {
        if (m_tokens[i].blocked || m_tokens[i].characters.isEmpty()) continue;
        m_candidatesByLastCharacter[m_tokens[i].characters.last()].push_back(i);
    }
}

std::optional<TextExpansionMatch> TextExpansionMatcher::feed(QStringView character)
{
    if (!m_config.isEnabled || m_config.prefix.isEmpty()) {
        reset();
        return std::nullopt;
    }
    if (character.isEmpty()) return std::nullopt;

    // A combining character joins the character before it, as it does in the typed text.
    QStringList added;
    if (!m_buffer.empty()) {
        added = text::graphemeClusters(m_buffer.back() + character.toString());
        m_buffer.pop_back();
        m_comparisonBuffer.pop_back();
    } else {
        added = text::graphemeClusters(character);
    }
    for (const QString& c : added) {
        m_buffer.push_back(c);
        m_comparisonBuffer.push_back(comparisonForm(c));
    }

    if (m_maxTriggerLength > 0) {
        while (m_buffer.size() > static_cast<size_t>(m_maxTriggerLength)) {
            m_buffer.pop_front();
            m_comparisonBuffer.pop_front();
        }
    }
    return match();
}

std::optional<TextExpansionMatch> TextExpansionMatcher::match() const
{
    if (m_comparisonBuffer.empty()) return std::nullopt;
    const auto candidates = m_candidatesByLastCharacter.constFind(m_comparisonBuffer.back());
    if (candidates == m_candidatesByLastCharacter.constEnd()) return std::nullopt;

    const Token* best = nullptr;
    for (const int index : *candidates) { // trigger order: the first of equal lengths wins
        const Token& token = m_tokens[index];
        const auto length = static_cast<size_t>(token.characters.size());
        if (length > m_comparisonBuffer.size()) continue;
        if (!std::equal(token.characters.begin(), token.characters.end(),
                        m_comparisonBuffer.end() - length)) {
            continue;
        }
        if (!best || token.characters.size() > best->characters.size()) best = &token;
    }
    if (!best) return std::nullopt;
    return TextExpansionMatch{best->clipID, static_cast<int>(best->characters.size())};
}

void TextExpansionMatcher::backspace()
{
    if (m_buffer.empty()) return;
    m_buffer.pop_back();
    m_comparisonBuffer.pop_back();
}

void TextExpansionMatcher::reset()
{
    m_buffer.clear();
    m_comparisonBuffer.clear();
}

QString TextExpansionMatcher::bufferedText() const
{
    QString result;
    for (const QString& c : m_buffer)
        result += c;
    return result;
}

std::optional<TextExpansionTrigger>
TextExpansionConflict::conflicting(QStringView abbreviation, std::int64_t clipID,
                                   std::span<const TextExpansionTrigger> triggers)
{
    const QStringList candidate =
        canonicalCharacters(text::lowercased(text::trimmedWhitespaceAndNewlines(abbreviation)));
    if (candidate.isEmpty()) return std::nullopt;
    for (const TextExpansionTrigger& trigger : triggers) {
        if (trigger.clipID == clipID) continue;
        const QStringList other = canonicalCharacters(text::lowercased(trigger.abbreviation));
        if (other.isEmpty()) continue;
        if (startsWith(other, candidate) || startsWith(candidate, other)) return trigger;
    }
    return std::nullopt;
}

bool TextExpansionConflictIndex::Before::operator()(const QStringList& a, const QStringList& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

TextExpansionConflictIndex::TextExpansionConflictIndex(std::span<const TextExpansionTrigger> triggers)
{
    for (const TextExpansionTrigger& trigger : triggers)
        set(trigger.clipID, trigger.abbreviation);
}

void TextExpansionConflictIndex::set(std::int64_t clipID, const std::optional<QString>& abbreviation)
{
    if (const auto known = m_keyByClip.find(clipID); known != m_keyByClip.end()) {
        const auto clips = m_clipsByKey.find(known->second);
        clips->second.erase(clipID);
        if (clips->second.empty()) m_clipsByKey.erase(clips);
        m_keyByClip.erase(known);
    }
    if (!abbreviation) return;
    QStringList key = canonicalCharacters(text::lowercased(*abbreviation));
    // An empty abbreviation conflicts with nothing.
    if (key.isEmpty()) return;
    m_clipsByKey[key].insert(clipID);
    m_keyByClip.emplace(clipID, std::move(key));
}

bool TextExpansionConflictIndex::conflicts(QStringView abbreviation, std::int64_t clipID) const
{
    const QStringList candidate =
        canonicalCharacters(text::lowercased(text::trimmedWhitespaceAndNewlines(abbreviation)));
    if (candidate.isEmpty()) return false;
    const auto another = [clipID](const std::set<std::int64_t>& clips) {
        return clips.size() > 1 || !clips.contains(clipID);
    };
    // An abbreviation the candidate begins with (or equals).
    for (qsizetype length = 1; length <= candidate.size(); ++length) {
        const auto found = m_clipsByKey.find(candidate.first(length));
        if (found != m_clipsByKey.end() && another(found->second)) return true;
    }
    // An abbreviation that begins with the candidate.
    for (auto it = m_clipsByKey.lower_bound(candidate);
         it != m_clipsByKey.end() && startsWith(it->first, candidate); ++it) {
        if (another(it->second)) return true;
    }
    return false;
}

QString TextExpansionConflict::sanitized(QStringView text)
{
    // Every white-space or newline character lies in the BMP, so filtering UTF-16 units never
    // splits a surrogate pair.
    QString result;
    result.reserve(text.size());
    for (const QChar unit : text) {
        if (!text::isWhitespaceOrNewline(unit.unicode())) result += unit;
    }
    return result;
}

} // namespace tulvo
