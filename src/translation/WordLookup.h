#pragma once

// Small decisions about a short text before a dictionary or a speech voice sees it: whether it is a
// single word worth looking up (and the word cleaned of blanks and punctuation around it), which
// language its writing system suggests, and which language to speak a word in. Lengths count
// user-perceived characters. Pure functions, callable from any thread.

#include <QString>

#include <optional>

namespace tulvo {

namespace WordLookup {

// The longest word of anything but ideographs, and the longest word of ideographs only.
inline constexpr int maximumLatinLength = 32;
inline constexpr int maximumCJKLength = 4;

// The word `text` holds, without blanks and punctuation around it; none when it is not one word:
// no line break or space inside, letters with single inner hyphens or apostrophes (no digits), or up
// to four ideographs.
std::optional<QString> word(const QString& text);
bool isSingleWord(const QString& text);

// Every Unicode scalar of a non-empty text is a CJK ideograph (kana and Hangul are not).
bool isCJK(const QString& text);

} // namespace WordLookup

namespace ScriptLanguage {

// The language the writing system suggests: kana "ja", Hangul "ko", Cyrillic "ru", Arabic "ar",
// Thai "th", Devanagari "hi", ideographs "zh-Hans", any other letter "en", tested in that order;
// none for a text without letters.
std::optional<QString> guess(const QString& text);

} // namespace ScriptLanguage

namespace SpeechLanguage {

// The detected language without its region ("zh-Hant-TW" gives "zh-Hant"), else the word's script's
// language, else "en".
QString resolve(const std::optional<QString>& detected, const QString& word);

} // namespace SpeechLanguage

} // namespace tulvo
