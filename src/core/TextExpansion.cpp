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
    : config_(std::move(config)), triggers_(std::move(triggers))
{
    rebuild();
}

void TextExpansionMatcher::update(TextExpansionConfig config, std::vector<TextExpansionTrigger> triggers)
{
    config_ = std::move(config);
    triggers_ = std::move(triggers);
    rebuild();
    reset();
}

QString TextExpansionMatcher::comparisonForm(QStringView character) const
{
    return text::nfc(config_.isCaseSensitive ? character.toString() : text::lowercased(character));
}

void TextExpansionMatcher::rebuild()
{
    // The prefix and the abbreviation are counted apart, and empty abbreviations count too.
    const int prefixLength = characterCount(config_.prefix);
    maxTriggerLength_ = prefixLength;
    for (const TextExpansionTrigger& trigger : triggers_) {
        maxTriggerLength_ = std::max(maxTriggerLength_, prefixLength + characterCount(trigger.abbreviation));
    }

    tokens_.clear();
    candidatesByLastCharacter_.clear();
    for (const TextExpansionTrigger& trigger : triggers_) {
        if (trigger.abbreviation.isEmpty()) continue;
        const QString token = config_.prefix + trigger.abbreviation;
        tokens_.push_back(Token{
            trigger.clipID, canonicalCharacters(config_.isCaseSensitive ? token : text::lowercased(token))});
    }

    // A token is blocked when a different token begins with it. In sorted order every token that
    // begins with T follows T (and its equals) directly, so looking at the next different token is
    // enough.
    std::vector<int> order(tokens_.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, [this](int a, int b) {
        const QStringList& x = tokens_[a].characters;
        const QStringList& y = tokens_[b].characters;
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    for (size_t i = 0; i < order.size(); ++i) {
        Token& token = tokens_[order[i]];
        size_t next = i + 1;
        while (next < order.size() && tokens_[order[next]].characters == token.characters)
            ++next;
        token.blocked = next < order.size() && startsWith(tokens_[order[next]].characters, token.characters);
    }

    for (int i = 0; i < static_cast<int>(tokens_.size()); ++i) {
        if (tokens_[i].blocked || tokens_[i].characters.isEmpty()) continue;
        candidatesByLastCharacter_[tokens_[i].characters.last()].push_back(i);
    }
}

std::optional<TextExpansionMatch> TextExpansionMatcher::feed(QStringView character)
{
    if (!config_.isEnabled || config_.prefix.isEmpty()) {
        reset();
        return std::nullopt;
    }
    if (character.isEmpty()) return std::nullopt;

    // A combining character joins the character before it, as it does in the typed text.
    QStringList added;
    if (!buffer_.empty()) {
        added = text::graphemeClusters(buffer_.back() + character.toString());
        buffer_.pop_back();
        comparisonBuffer_.pop_back();
    } else {
        added = text::graphemeClusters(character);
    }
    for (const QString& c : added) {
        buffer_.push_back(c);
        comparisonBuffer_.push_back(comparisonForm(c));
    }

    if (maxTriggerLength_ > 0) {
        while (buffer_.size() > static_cast<size_t>(maxTriggerLength_)) {
            buffer_.pop_front();
            comparisonBuffer_.pop_front();
        }
    }
    return match();
}

std::optional<TextExpansionMatch> TextExpansionMatcher::match() const
{
    if (comparisonBuffer_.empty()) return std::nullopt;
    const auto candidates = candidatesByLastCharacter_.constFind(comparisonBuffer_.back());
    if (candidates == candidatesByLastCharacter_.constEnd()) return std::nullopt;

    const Token* best = nullptr;
    for (const int index : *candidates) { // trigger order: the first of equal lengths wins
        const Token& token = tokens_[index];
        const auto length = static_cast<size_t>(token.characters.size());
        if (length > comparisonBuffer_.size()) continue;
        if (!std::equal(token.characters.begin(), token.characters.end(), comparisonBuffer_.end() - length)) {
            continue;
        }
        if (!best || token.characters.size() > best->characters.size()) best = &token;
    }
    if (!best) return std::nullopt;
    return TextExpansionMatch{best->clipID, static_cast<int>(best->characters.size())};
}

void TextExpansionMatcher::backspace()
{
    if (buffer_.empty()) return;
    buffer_.pop_back();
    comparisonBuffer_.pop_back();
}

void TextExpansionMatcher::reset()
{
    buffer_.clear();
    comparisonBuffer_.clear();
}

QString TextExpansionMatcher::bufferedText() const
{
    QString result;
    for (const QString& c : buffer_)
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
