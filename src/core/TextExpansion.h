#pragma once

// The platform-neutral core of text expansion: a matcher that watches typed characters and reports
// when the prefix followed by a snippet's abbreviation has just been typed, and the rules the
// abbreviation editors apply before saving.
//
// A character is a user-perceived character (extended grapheme cluster); texts compare under
// canonical equivalence; lower-casing is the Unicode default mapping.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace tulvo {

// A snippet's abbreviation (stored without the prefix) and the snippet it expands to.
struct TextExpansionTrigger {
    std::int64_t clipID = 0;
    QString abbreviation;

    bool operator==(const TextExpansionTrigger&) const = default;
};

struct TextExpansionConfig {
    TextExpansionConfig(bool isEnabled, QString prefix, bool isCaseSensitive)
        : isEnabled(isEnabled), prefix(std::move(prefix)), isCaseSensitive(isCaseSensitive)
    {
    }

    bool isEnabled;
    QString prefix;       // typed before an abbreviation; empty switches matching off
    bool isCaseSensitive; // when false, typed text and triggers compare lower-cased

    bool operator==(const TextExpansionConfig&) const = default;
};

struct TextExpansionMatch {
    std::int64_t clipID = 0;
    int deleteCount = 0; // characters just typed that the expansion replaces: prefix and abbreviation

    bool operator==(const TextExpansionMatch&) const = default;
};

// Keeps the last typed characters, never more than the longest token that can match, and reports
// when they end with a trigger's token. A plain value for one owner; no locking.
class TextExpansionMatcher {
public:
    TextExpansionMatcher(TextExpansionConfig config, std::vector<TextExpansionTrigger> triggers);

    // Replaces config and triggers and empties the buffer.
    void update(TextExpansionConfig config, std::vector<TextExpansionTrigger> triggers);

    // One typed character. A match leaves the buffer as it is; emptying it is the caller's business.
    std::optional<TextExpansionMatch> feed(QStringView character);
    void backspace();
    void reset();

    const TextExpansionConfig& config() const { return m_config; }
    const std::vector<TextExpansionTrigger>& triggers() const { return m_triggers; }
    int maxTriggerLength() const { return m_maxTriggerLength; }
    // The buffered characters, oldest first.
    QString bufferedText() const;

private:
    struct Token {
        std::int64_t clipID = 0;
        QStringList characters; // in comparison form
        bool blocked = false;   // a longer, different token begins with this one
    };

    void rebuild();
    QString comparisonForm(QStringView character) const;
    std::optional<TextExpansionMatch> match() const;

    TextExpansionConfig m_config;
    std::vector<TextExpansionTrigger> m_triggers;
    int m_maxTriggerLength = 0;

    // Unblocked tokens by their last character, so a keystroke only looks at tokens it can end.
    std::vector<Token> m_tokens; // trigger order
    QHash<QString, std::vector<int>> m_candidatesByLastCharacter;

    std::deque<QString> m_buffer;           // typed characters as typed
    std::deque<QString> m_comparisonBuffer; // the same characters in comparison form
};

namespace TextExpansionConflict {

// The first trigger of another snippet whose abbreviation equals, begins with or is a prefix of
// the given one (trimmed), compared case-insensitively and without the prefix.
std::optional<TextExpansionTrigger> conflicting(QStringView abbreviation, std::int64_t clipID,
                                                std::span<const TextExpansionTrigger> triggers);

// The text without any white-space or newline character.
QString sanitized(QStringView text);

} // namespace TextExpansionConflict

// The abbreviations of many snippets, for checking many abbreviations against them in a row (an
// import): a check looks up the candidate's own prefixes and the abbreviations that begin with it,
// instead of comparing it with every abbreviation. Answers as TextExpansionConflict::conflicting.
class TextExpansionConflictIndex {
public:
    explicit TextExpansionConflictIndex(std::span<const TextExpansionTrigger> triggers = {});

    // Whether the abbreviation of a snippet other than `clipID` equals, begins with or is a prefix of
    // `abbreviation` (trimmed).
    bool conflicts(QStringView abbreviation, std::int64_t clipID) const;
    // `clipID`'s abbreviation becomes `abbreviation`; none: it has none.
    void set(std::int64_t clipID, const std::optional<QString>& abbreviation);

private:
    struct Before {
        bool operator()(const QStringList& a, const QStringList& b) const;
    };
    // Every sequence that begins with a key sorts right after it, so the abbreviations that begin
    // with a candidate are one run from its lower bound.
    std::map<QStringList, std::set<std::int64_t>, Before> m_clipsByKey;
    std::unordered_map<std::int64_t, QStringList> m_keyByClip;
};

} // namespace tulvo
