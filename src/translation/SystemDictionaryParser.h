#pragma once

// Turns one dictionary definition, given as a single run of plain text, into a DictionaryEntry. The
// rules fit two shapes of text: English entries (pronunciation between bars, a part of speech,
// parenthesised inflections, senses numbered 1, 2, 3, examples after a colon separated by bars,
// upper-case section heads) and Chinese entries (pinyin after the headword, circled sense numbers,
// Chinese parts of speech, the ideographic full stop and full-width colon). Text that fits no rule is
// dropped or kept as plain definition text; parsing never fails.
//
// Lengths count user-perceived characters. Pure functions over strings: callable from any thread.

#include "translation/DictionaryEntry.h"

#include <QString>

namespace tulvo::SystemDictionaryParser {

// The entry that `text` defines for the looked-up word `headword`. An entry whose isEmpty() is true
// means that the text held nothing the rules recognise (or nothing at all).
DictionaryEntry parse(const QString& text, const QString& headword);

} // namespace tulvo::SystemDictionaryParser
