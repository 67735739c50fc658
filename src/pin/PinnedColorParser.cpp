#include "pin/PinnedColorParser.h"

#include "pin/PinnedColorModel.h"

#include <QStringList>
#include <QStringView>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tulvo {

namespace pinned_color_parser_detail {

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Between colours of one line.
bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u',' || c == u';' || c == u'"' || c == u'\'';
}

QStringView trimmed(QStringView text, bool (*trims)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isLabelTrimmed(QChar c)
{
    return isHorizontalSpace(c) || c == u'"' || c == u'\'';
}

// The value of a hexadecimal digit, ASCII or full-width; -1 for anything else.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= 0xFF10 && u <= 0xFF19) return u - 0xFF10;
    if (u >= 0xFF41 && u <= 0xFF46) return u - 0xFF41 + 10;
    if (u >= 0xFF21 && u <= 0xFF26) return u - 0xFF21 + 10;
    return -1;
}

// Whether `text` begins with the ASCII lower-case `prefix`, comparing each character lower-cased.
bool beginsWithLowered(QStringView text, QStringView prefix)
{
    if (text.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (text[i].toLower() != prefix[i]) return false;
    return true;
}

// A whole string as a number in the C locale: no white space around it, nothing after it.
std::optional<double> plainNumber(QStringView text)
{
    if (text.isEmpty() || text.front().isSpace()) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

std::optional<double> number(QStringView piece, double percentScale, double plainScale)
{
    if (piece.endsWith(u'%')) {
        const auto value = plainNumber(piece.chopped(1));
        if (!value) return std::nullopt;
        return percentScale * (*value / 100);
    }
    const auto value = plainNumber(piece);
    if (!value) return std::nullopt;
    return *value / plainScale;
}

std::optional<PinnedColor> hexColor(QStringView digits)
{
    const qsizetype count = digits.size();
    if (count != 3 && count != 4 && count != 6 && count != 8) return std::nullopt;
    if (count <= 4 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    QString expanded;
    if (count <= 4) {
        for (QChar c : digits)
            expanded += QString(2, c);
    } else {
        expanded = digits.toString();
    }
    for (QChar c : expanded)
        if (c.unicode() > 0x7F) return std::nullopt;
    bool ok = false;
    const quint64 value = expanded.toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    const auto byte = [value](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    if (expanded.size() == 8) return PinnedColorModel::make(byte(24), byte(16), byte(8), byte(0));
    return PinnedColorModel::make(byte(16), byte(8), byte(0), 1);
}

std::optional<PinnedColor> functionColor(QStringView name, QStringView arguments)
{
    QString spaced = arguments.toString();
    spaced.replace(u'/', u' ').replace(u',', u' ');
    QStringList pieces;
    QString piece;
    for (QChar c : spaced) {
        if (c.isSpace()) {
            if (!piece.isEmpty()) pieces.append(std::exchange(piece, {}));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty()) pieces.append(piece);
    if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;

    double alpha = 1;
    if (pieces.size() == 4) {
        const auto value = number(pieces[3], 1, 1);
        if (!value) return std::nullopt;
        alpha = *value;
    }
    if (name.startsWith(u"rgb")) {
        const auto r = number(pieces[0], 1, 255);
        const auto g = number(pieces[1], 1, 255);
        const auto b = number(pieces[2], 1, 255);
        if (!r || !g || !b) return std::nullopt;
        return PinnedColorModel::make(*r, *g, *b, alpha);
    }
    const auto hue = plainNumber(pieces[0].toLower().remove(QStringLiteral("deg")));
    if (!hue) return std::nullopt;
    if (!pieces[1].endsWith(u'%') || !pieces[2].endsWith(u'%')) return std::nullopt;
    const auto s = number(pieces[1], 1, 1);
    const auto l = number(pieces[2], 1, 1);
    if (!s || !l) return std::nullopt;
    const double h = std::fmod(std::fmod(*hue, 360.0) + 360.0, 360.0) / 60.0;
    const double c = (1 - std::abs(2 * *l - 1)) * *s;
    const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = *l - c / 2;
    double r = c, g = 0, b = x;
    if (h < 1)
        r = c, g = x, b = 0;
    else if (h < 2)
        r = x, g = c, b = 0;
    else if (h < 3)
        r = 0, g = c, b = x;
    else if (h < 4)
        r = 0, g = x, b = c;
    else if (h < 5)
        r = x, g = 0, b = c;
    return PinnedColorModel::make(r + m, g + m, b + m, alpha);
}

constexpr QStringView kFunctionPrefixes[] = {u"rgba(", u"rgb(", u"hsla(", u"hsl("};

// The colours of one line's colour text; none when anything in it is not a colour.
std::optional<std::vector<PinnedColor>> colorsInLine(QStringView text)
{
    std::vector<PinnedColor> colors;
    qsizetype at = 0;
    while (true) {
        while (at < text.size() && isSeparator(text[at]))
            ++at;
        if (at == text.size()) return colors;
        const QStringView rest = text.sliced(at);
        if (rest.front() == u'#') {
            qsizetype end = 1;
            while (end < rest.size() && hexDigitValue(rest[end]) >= 0)
                ++end;
            const auto color = hexColor(rest.sliced(1, end - 1));
            if (!color) return std::nullopt;
            if (end < rest.size() && !isSeparator(rest[end])) return std::nullopt;
            colors.push_back(*color);
            at += end;
            continue;
        }
        QStringView prefix;
        for (QStringView candidate : kFunctionPrefixes)
            if (beginsWithLowered(rest, candidate)) {
                prefix = candidate;
                break;
            }
        if (prefix.isEmpty()) return std::nullopt;
        const qsizetype close = rest.indexOf(u')');
        if (close < 0) return std::nullopt;
        const auto color = functionColor(prefix, rest.sliced(prefix.size(), close - prefix.size()));
        if (!color) return std::nullopt;
        colors.push_back(*color);
        at += close + 1;
    }
}

bool isLabelCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isNumber(c) || c == U'-' || c == U'_' || c == U' ' || c == U'.';
}

} // namespace pinned_color_parser_detail

std::vector<PinnedColor> PinnedColorParser::parse(const QString& text)
{
    using namespace pinned_color_parser_detail;
    std::vector<PinnedColor> result;
    qsizetype lineStart = 0;
    const auto parseLine = [&result](QStringView rawLine) -> bool {
        const QStringView line = trimmed(rawLine, isHorizontalSpace);
        if (line.isEmpty()) return true;
        std::optional<QString> label;
        QStringView colorText = line;
        const qsizetype separator = [&line] {
            for (qsizetype i = 0; i < line.size(); ++i)
                if (line[i] == u':' || line[i] == u'=') return i;
            return qsizetype(-1);
        }();
        if (separator >= 0) {
            const QStringView before = line.first(separator);
            if (!before.contains(u'(') && !before.contains(u'#')) {
                QStringView name = trimmed(before, isLabelTrimmed);
                const QList<uint> characters = name.toUcs4();
                if (characters.isEmpty() || characters.size() > maxLabelLength) return false;
                if (!std::all_of(characters.begin(), characters.end(),
                                 [](uint c) { return isLabelCharacter(char32_t(c)); }))
                    return false;
                if (name.startsWith(u"--")) name = name.sliced(2);
                label = name.toString();
                colorText = line.sliced(separator + 1);
            }
        }
        auto colors = colorsInLine(colorText);
        if (!colors || colors->empty()) return false;
        if (colors->size() == 1) colors->front() = PinnedColorModel::named(colors->front(), label);
        result.insert(result.end(), colors->begin(), colors->end());
        return result.size() <= std::size_t(maxColors);
    };
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode())) continue;
        if (!parseLine(QStringView(text).sliced(lineStart, i - lineStart))) return {};
        lineStart = i + 1;
    }
    return result;
}

std::optional<PinnedColorPayload> PinnedColorParser::payload(const QString& text)
{
    std::vector<PinnedColor> colors = parse(text);
    if (colors.empty()) return std::nullopt;
    return PinnedColorPayload{std::move(colors)};
}

} // namespace tulvo
