#include "translation/SystemDictionaryParser.h"

#include "core/TextRules.h"

#include "translation/WordLookup.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <array>
#include <optional>
#include <utility>

namespace tulvo::SystemDictionaryParser {

namespace parser_detail {

// Everything from the first of these on is not part of the entry.
const std::array<QString, 3> trailingSections = {QStringLiteral("DERIVATIVES"), QStringLiteral("ORIGIN"),
                                                 QStringLiteral("USAGE")};
const std::array<QString, 2> phraseSections = {QStringLiteral("PHRASES"), QStringLiteral("PHRASAL VERBS")};
// "past participle" before "past": the first label that matches wins.
const std::array<QString, 8> formLabels = {
    QStringLiteral("third singular present"),
    QStringLiteral("present participle"),
    QStringLiteral("past participle"),
    QStringLiteral("comparative"),
    QStringLiteral("superlative"),
    QStringLiteral("plural"),
    QStringLiteral("singular"),
    QStringLiteral("past"),
};
const std::array<QString, 25> partsOfSpeech = {
    QStringLiteral("noun"),        QStringLiteral("verb"),         QStringLiteral("adjective"),
    QStringLiteral("adverb"),      QStringLiteral("pronoun"),      QStringLiteral("preposition"),
    QStringLiteral("conjunction"), QStringLiteral("interjection"), QStringLiteral("exclamation"),
    QStringLiteral("determiner"),  QStringLiteral("abbreviation"), QStringLiteral("prefix"),
    QStringLiteral("suffix"),      QStringLiteral("名"),           QStringLiteral("动"),
    QStringLiteral("形"),          QStringLiteral("副"),           QStringLiteral("代"),
    QStringLiteral("介"),          QStringLiteral("连"),           QStringLiteral("助"),
    QStringLiteral("叹"),          QStringLiteral("量"),           QStringLiteral("数"),
    QStringLiteral("拟声"),
};
const QString pinyinToneLetters = QStringLiteral("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüńňǹ");

// A pinyin syllable string is shorter than this many characters.
constexpr qsizetype pinyinLengthLimit = 25;
// A word form longer than this is running text, not a form.
constexpr qsizetype formLengthLimit = 40;
constexpr qsizetype examplesPerSense = 3;
constexpr qsizetype exampleMinimumLength = 2;
constexpr qsizetype phraseMinimumLength = 4;
constexpr qsizetype phraseMaximumLength = 160;
constexpr std::size_t phraseLimit = 6;

const QChar ideographicFullStop(0x3002);
const QChar fullWidthColon(0xFF1A);
const QChar bullet(0x2022);

struct Chunk {
    QString text;
    QString inheritedPartOfSpeech;
    bool isNumbered = false;
};

char32_t scalarAt(QStringView text, qsizetype position)
{
    const QChar unit = text[position];
    if (unit.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[position + 1]);
    return unit.unicode();
}

bool isBlank(char32_t scalar)
{
    return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

bool isBlankOrLineBreak(char32_t scalar)
{
    if (isBlank(scalar) || (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85) return true;
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

bool isNumber(char32_t scalar)
{
    return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isCircledNumber(QStringView character)
{
    return character.size() == 1 && character[0].unicode() >= 0x2460 && character[0].unicode() <= 0x2473;
}

// The text without the characters at either end whose first scalar passes `trimmed`.
template <typename Predicate> QString trimCharacters(QStringView text, Predicate trimmed)
{
    if (text.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (start < text.size() && trimmed(scalarAt(text, start))) {
        finder.setPosition(start);
        start = finder.toNextBoundary();
    }
    qsizetype end = text.size();
    finder.toEnd();
    while (end > start) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < start || !trimmed(scalarAt(text, previous))) break;
        end = previous;
    }
    return text.mid(start, end - start).toString();
}

QString trimBlanks(QStringView text)
{
    return trimCharacters(text, isBlank);
}

QString trimBlanksAndLineBreaks(QStringView text)
{
    return trimCharacters(text, isBlankOrLineBreak);
}

const QRegularExpression& barredPronunciation()
{
    static const QRegularExpression expression(QStringLiteral("\\|[^|]*\\|"));
    return expression;
}

const QRegularExpression& bracketedNote()
{
    static const QRegularExpression expression(QStringLiteral("\\[[^\\]]*\\]"));
    return expression;
}

const QRegularExpression& homographNumber()
{
    static const QRegularExpression expression(QStringLiteral("^\\d+\\s*"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

template <std::size_t Count>
std::pair<QString, QString> split(const QString& text, const std::array<QString, Count>& markers)
{
    qsizetype earliest = -1;
    for (const QString& marker : markers) {
        const qsizetype found = text.indexOf(marker);
        if (found != -1 && (earliest == -1 || found < earliest)) earliest = found;
    }
    if (earliest == -1) return {text, QString()};
    return {trimBlanks(QStringView(text).left(earliest)), trimBlanks(QStringView(text).mid(earliest))};
}

bool isPinyinCharacter(const QString& character)
{
    if (character.size() == 1 && character[0].unicode() < 0x80 && character[0].isLetter()) return true;
    const QString lower = character.normalized(QString::NormalizationForm_C).toLower();
    return lower.size() == 1 && pinyinToneLetters.contains(lower[0]);
}

std::pair<std::vector<DictionaryEntry::Phonetic>, QString> pronunciation(const QString& text,
                                                                         const QString& headword)
{
    if (text.startsWith(u'|')) {
        const qsizetype closing = text.indexOf(u'|', 1);
        if (closing == -1) return {{}, text};
        std::vector<DictionaryEntry::Phonetic> phonetics;
        const QString inner = trimBlanks(QStringView(text).mid(1, closing - 1));
        for (const QString& piece : inner.split(u',', Qt::SkipEmptyParts)) {
            const QString value = trimBlanks(piece);
            if (!value.isEmpty()) phonetics.push_back({QString(), value});
        }
        return {phonetics, trimBlanks(QStringView(text).mid(closing + 1))};
    }
    if (!WordLookup::isCJK(headword)) return {{}, text};

    qsizetype wordStart = 0;
    while (wordStart < text.size() && text[wordStart] == u' ')
        ++wordStart;
    const qsizetype space = text.indexOf(u' ', wordStart);
    const QString word = text.mid(wordStart, space == -1 ? -1 : space - wordStart);
    if (word.isEmpty() || text::graphemeCount(word) >= pinyinLengthLimit) return {{}, text};
    for (const QString& character : text::graphemeClusters(word)) {
        if (!isPinyinCharacter(character)) return {{}, text};
    }
    return {{{QString(), word}}, space == -1 ? QString() : text.mid(space + 1)};
}

std::pair<QString, QString> leadingPartOfSpeech(QStringView text)
{
    const QString trimmed = trimBlanks(text);
    for (const QString& partOfSpeech : partsOfSpeech) {
        if (trimmed.startsWith(partOfSpeech))
            return {partOfSpeech, trimBlanks(QStringView(trimmed).mid(partOfSpeech.size()))};
    }
    return {QString(), trimmed};
}

std::optional<qsizetype> matchingParenthesis(const QString& text)
{
    int depth = 0;
    for (qsizetype position = 0; position < text.size(); ++position) {
        if (text[position] == u'(') {
            ++depth;
        } else if (text[position] == u')') {
            if (depth == 1) return position;
            --depth;
        }
    }
    return std::nullopt;
}

// Trims spaces and commas from both ends.
QString trimSpacesAndCommas(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u','))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u','))
        --end;
    return text.mid(start, end - start);
}

std::vector<DictionaryEntry::WordForm> formItems(QString text)
{
    text.remove(barredPronunciation());
    std::vector<DictionaryEntry::WordForm> forms;
    std::optional<QString> pendingLabel;
    for (const QString& rawPiece : trimBlanks(text).split(u';', Qt::SkipEmptyParts)) {
        const QString piece = trimSpacesAndCommas(rawPiece);
        if (piece.isEmpty()) continue;
        if (std::ranges::find(formLabels, piece) != formLabels.end()) {
            pendingLabel = piece;
            continue;
        }
        const auto labelled = std::ranges::find_if(
            formLabels, [&](const QString& label) { return piece.startsWith(label + u' '); });
        if (labelled != formLabels.end()) {
            const QString value = trimBlanks(QStringView(piece).mid(labelled->size() + 1));
            if (!value.isEmpty()) forms.push_back({*labelled, value});
            continue;
        }
        for (const QString& rawPart : piece.split(u',', Qt::SkipEmptyParts)) {
            const QString part = trimBlanks(rawPart);
            if (part.isEmpty() || part.contains(u' ') || text::graphemeCount(part) > formLengthLimit)
                continue;
            forms.push_back({pendingLabel.value_or(QString()), part});
            pendingLabel.reset();
        }
    }
    return forms;
}

std::pair<std::vector<DictionaryEntry::WordForm>, QString> wordForms(const QString& text)
{
    QString rest = trimBlanks(text);
    std::vector<DictionaryEntry::WordForm> forms;
    while (rest.startsWith(u'(')) {
        const std::optional<qsizetype> closing = matchingParenthesis(rest);
        if (!closing) break;
        for (DictionaryEntry::WordForm& form : formItems(rest.mid(1, *closing - 1)))
            forms.push_back(std::move(form));
        rest = trimBlanks(QStringView(rest).mid(*closing + 1));
    }
    if (forms.empty()) return {{}, text};
    return {forms, rest};
}

std::vector<DictionaryEntry::Example> examples(QString text)
{
    text.replace(ideographicFullStop, u'|');
    std::vector<DictionaryEntry::Example> result;
    for (const QString& piece : text.split(u'|', Qt::SkipEmptyParts)) {
        const QString example = trimCharacters(
            trimBlanks(piece), [](char32_t scalar) { return scalar == U'.' || scalar == 0x3002; });
        if (text::graphemeCount(example) < exampleMinimumLength) continue;
        result.push_back({example});
        if (std::ssize(result) == examplesPerSense) break;
    }
    return result;
}

std::pair<QString, std::vector<DictionaryEntry::Example>> definitionAndExamples(QStringView text,
                                                                                bool splitAtFirstStop)
{
    const QString trimmed = trimBlanks(text);
    const bool hasColon = trimmed.contains(u':') || trimmed.contains(fullWidthColon);
    if (splitAtFirstStop && !hasColon) {
        const qsizetype stop = trimmed.indexOf(ideographicFullStop);
        if (stop != -1) return {trimmed.left(stop + 1), examples(trimmed.mid(stop + 1))};
    }
    if (hasColon) {
        const qsizetype ascii = trimmed.indexOf(u':');
        const qsizetype fullWidth = trimmed.indexOf(fullWidthColon);
        const qsizetype colon = ascii == -1       ? fullWidth
                                : fullWidth == -1 ? ascii
                                                  : std::min(ascii, fullWidth);
        return {trimBlanks(QStringView(trimmed).left(colon)), examples(trimmed.mid(colon + 1))};
    }
    const qsizetype bar = trimmed.indexOf(u'|');
    if (bar == -1) return {trimmed, {}};
    const qsizetype stop = QStringView(trimmed).left(bar).lastIndexOf(ideographicFullStop);
    const qsizetype cut = stop == -1 ? bar : stop + 1;
    return {trimBlanks(QStringView(trimmed).left(cut)), examples(trimmed.mid(cut))};
}

std::vector<Chunk> numberedChunks(const QString& text)
{
    const QStringList chars = text::graphemeClusters(text);
    std::vector<qsizetype> markers;
    for (qsizetype index = 0; index < chars.size(); ++index) {
        const bool numberBetweenSpaces = isNumber(scalarAt(chars[index], 0)) &&
                                         (index == 0 || chars[index - 1] == u" ") &&
                                         index + 1 < chars.size() && chars[index + 1] == u" ";
        if (isCircledNumber(chars[index]) || numberBetweenSpaces) markers.push_back(index);
    }
    if (markers.empty()) return {{text, leadingPartOfSpeech(text).first, false}};

    const QString inherited = leadingPartOfSpeech(chars.mid(0, markers.front()).join(QString())).first;
    std::vector<Chunk> chunks;
    for (std::size_t marker = 0; marker < markers.size(); ++marker) {
        const qsizetype start = markers[marker] + 1;
        const qsizetype end = marker + 1 < markers.size() ? markers[marker + 1] : chars.size();
        const QString chunk = trimBlanks(chars.mid(start, end - start).join(QString()));
        if (!chunk.isEmpty()) chunks.push_back({chunk, inherited, true});
    }
    return chunks;
}

std::vector<DictionaryEntry::Sense> senses(const QString& text)
{
    if (text.isEmpty()) return {};
    const std::vector<Chunk> chunks = numberedChunks(text);
    if (chunks.empty()) return {};
    const bool splitAtFirstStop = chunks.size() > 1 || chunks.front().isNumbered;
    std::vector<DictionaryEntry::Sense> result;
    for (const Chunk& chunk : chunks) {
        const auto [partOfSpeech, rest] = leadingPartOfSpeech(chunk.text);
        const QStringList bulleted = rest.split(bullet, Qt::SkipEmptyParts);
        const QString beforeBullet = bulleted.isEmpty() ? QString() : bulleted.front();
        auto [definition, senseExamples] = definitionAndExamples(beforeBullet, splitAtFirstStop);
        if (definition.isEmpty()) continue;
        result.push_back({partOfSpeech.isEmpty() ? chunk.inheritedPartOfSpeech : partOfSpeech,
                          std::move(definition), std::move(senseExamples)});
    }
    return result;
}

std::vector<DictionaryEntry::Phrase> phraseItems(const QString& section)
{
    std::vector<DictionaryEntry::Phrase> result;
    for (QString piece : section.split(QStringLiteral(". "))) {
        piece.remove(barredPronunciation());
        piece.remove(bracketedNote());
        piece = trimBlanks(piece);
        const qsizetype colon = piece.indexOf(u':');
        if (colon == -1) continue;
        QString phrase = trimBlanks(QStringView(piece).left(colon));
        phrase.replace(QStringLiteral("  "), QStringLiteral(" "));
        const qsizetype length = text::graphemeCount(phrase);
        if (length < phraseMinimumLength || length > phraseMaximumLength) continue;
        if (phrase.split(u' ', Qt::SkipEmptyParts).size() < 2) continue;
        result.push_back({phrase, QString()});
    }
    return result;
}

std::vector<DictionaryEntry::Phrase> phrases(const QString& text)
{
    if (text.isEmpty()) return {};
    std::vector<DictionaryEntry::Phrase> result;
    for (std::size_t index = 0; index < phraseSections.size(); ++index) {
        const QString& marker = phraseSections[index];
        const qsizetype found = text.indexOf(marker);
        if (found == -1) continue;
        const std::array<QString, 4> ends = {trailingSections[0], trailingSections[1], trailingSections[2],
                                             phraseSections[1 - index]};
        const QString section = split(text.mid(found + marker.size()), ends).first;
        for (DictionaryEntry::Phrase& phrase : phraseItems(section))
            result.push_back(std::move(phrase));
    }
    if (result.size() > phraseLimit) result.resize(phraseLimit);
    return result;
}

} // namespace parser_detail

DictionaryEntry parse(const QString& text, const QString& headword)
{
    using namespace parser_detail;
    QString whole = text;
    whole.replace(u'\n', u' ');
    whole = trimBlanksAndLineBreaks(whole);

    DictionaryEntry entry;
    entry.headword = headword;
    if (whole.isEmpty()) return entry;

    QString rest = whole;
    if (whole.startsWith(headword, Qt::CaseInsensitive)) {
        entry.headword = whole.left(headword.size());
        rest = trimBlanks(QStringView(whole).mid(headword.size()));
    }
    rest.remove(homographNumber());

    auto [phonetics, afterPronunciation] = pronunciation(rest, headword);
    const auto [partOfSpeech, afterPartOfSpeech] = leadingPartOfSpeech(afterPronunciation);
    auto [forms, afterForms] = wordForms(afterPartOfSpeech);
    const QString body = partOfSpeech.isEmpty() ? afterForms : partOfSpeech + u' ' + afterForms;

    const QString entryText = split(body, trailingSections).first;
    const auto [senseText, phraseText] = split(entryText, phraseSections);

    entry.phonetics = std::move(phonetics);
    entry.forms = std::move(forms);
    entry.senses = senses(senseText);
    entry.phrases = phrases(phraseText);
    return entry;
}

} // namespace tulvo::SystemDictionaryParser
