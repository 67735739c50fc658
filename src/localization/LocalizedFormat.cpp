#include "localization/LocalizedFormat.h"

#include <algorithm>
#include <vector>

namespace tulvo {

namespace localized_format_detail {

enum class ConversionKind { text, integer, decimal };

struct Conversion {
    qsizetype end = 0; // one past the conversion character
    std::size_t argument = 0;
    ConversionKind kind = ConversionKind::text;
    char style = '@'; // '@', 'd', 'f' or 'g'
    int precision = -1;
};

// Up to `maxDigits` decimal digits at `i`; nothing when there are none.
std::optional<int> readNumber(QStringView text, qsizetype& i, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (digits == maxDigits) return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        ++digits;
        ++i;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

// The conversion whose "%" is at `start`, or nothing when it is not one we understand. `position`
// receives the explicit argument number, if any.
std::optional<Conversion> parseConversion(QStringView text, qsizetype start, std::optional<int>& position)
{
    constexpr int maxPositionDigits = 3;
    constexpr int maxPrecisionDigits = 2;
    Conversion conversion;
    qsizetype i = start + 1;
    position.reset();

    // "%N$": only when digits are followed by "$".
    qsizetype probe = i;
    if (const auto number = readNumber(text, probe, maxPositionDigits);
        number && probe < text.size() && text[probe] == u'$') {
        if (*number < 1) return std::nullopt;
        position = *number;
        i = probe + 1;
    }

    std::optional<int> precision;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        precision = readNumber(text, i, maxPrecisionDigits);
        if (!precision) return std::nullopt;
    }

    int longs = 0;
    while (i < text.size() && text[i] == u'l' && longs < 2) {
        ++longs;
        ++i;
    }
    if (i >= text.size()) return std::nullopt;

    const char16_t type = text[i].unicode();
    conversion.end = i + 1;
    switch (type) {
    case u'@':
        if (precision || longs) return std::nullopt;
        conversion.kind = ConversionKind::text;
        conversion.style = '@';
        return conversion;
    case u'd':
    case u'i':
    case u'u':
        if (precision) return std::nullopt;
        conversion.kind = ConversionKind::integer;
        conversion.style = 'd';
        return conversion;
    case u'f':
    case u'g':
        if (longs) return std::nullopt;
        conversion.kind = ConversionKind::decimal;
        conversion.style = static_cast<char>(type);
        conversion.precision = precision.value_or(6);
        return conversion;
    default: return std::nullopt;
    }
}

bool fits(ConversionKind kind, const LocalizationArgument& argument)
{
    switch (kind) {
    case ConversionKind::text: return argument.isText();
    case ConversionKind::integer: return argument.isInteger();
    // An integer written as a decimal keeps its value; the reverse would drop the fraction.
    case ConversionKind::decimal: return argument.isDecimal() || argument.isInteger();
    }
    return false;
}

double asDouble(const LocalizationArgument& argument)
{
    const auto& value = argument.value();
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* s = std::get_if<std::int64_t>(&value)) return static_cast<double>(*s);
    if (const auto* u = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*u);
    return 0;
}

QString render(const Conversion& conversion, const LocalizationArgument& argument)
{
    const auto& value = argument.value();
    switch (conversion.kind) {
    case ConversionKind::text: return std::get<QString>(value);
    case ConversionKind::integer:
        if (const auto* s = std::get_if<std::int64_t>(&value)) return QString::number(*s);
        return QString::number(std::get<std::uint64_t>(value));
    case ConversionKind::decimal: {
        // QString::number ignores the process locale, so a decimal always reads with ".".
        const int precision =
            conversion.style == 'g' ? std::max(conversion.precision, 1) : conversion.precision;
        return QString::number(asDouble(argument), conversion.style, precision);
    }
    }
    return {};
}

} // namespace localized_format_detail

std::optional<QString> formatLocalized(QStringView text, std::span<const LocalizationArgument> arguments)
{
    using namespace localized_format_detail;

    QString result;
    result.reserve(text.size());
    std::vector<bool> used(arguments.size(), false);
    bool anyPositional = false;
    bool anySequential = false;
    std::size_t nextSequential = 0;

    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        result += text.mid(copied, i - copied);
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            result += u'%';
            copied = i + 2;
            ++i;
            continue;
        }
        std::optional<int> position;
        auto conversion = parseConversion(text, i, position);
        if (!conversion) return std::nullopt;
        if (position) {
            anyPositional = true;
            conversion->argument = static_cast<std::size_t>(*position - 1);
        } else {
            anySequential = true;
            conversion->argument = nextSequential++;
        }
        if (anyPositional && anySequential) return std::nullopt;
        if (conversion->argument >= arguments.size()) return std::nullopt;
        const LocalizationArgument& argument = arguments[conversion->argument];
        if (!fits(conversion->kind, argument)) return std::nullopt;
        used[conversion->argument] = true;
        result += render(*conversion, argument);
        copied = conversion->end;
        i = conversion->end - 1;
    }
    result += text.mid(copied);

    // Every argument must be used: a surplus argument means the text and the caller disagree.
    if (std::ranges::find(used, false) != used.end()) return std::nullopt;
    return result;
}

std::optional<LocalizedFormatShape> localizedFormatShape(QStringView text)
{
    using namespace localized_format_detail;
    using Kind = LocalizedFormatShape::Kind;

    LocalizedFormatShape shape;
    std::vector<std::optional<Kind>> kinds;
    bool anyPositional = false;
    bool anySequential = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            ++shape.percentSigns;
            ++i;
            continue;
        }
        std::optional<int> position;
        const auto conversion = parseConversion(text, i, position);
        if (!conversion) return std::nullopt;
        std::size_t argument = kinds.size();
        if (position) {
            anyPositional = true;
            argument = static_cast<std::size_t>(*position - 1);
        } else {
            anySequential = true;
        }
        if (anyPositional && anySequential) return std::nullopt;
        if (argument >= kinds.size()) kinds.resize(argument + 1);
        const Kind kind = conversion->kind == ConversionKind::text      ? Kind::text
                          : conversion->kind == ConversionKind::integer ? Kind::integer
                                                                        : Kind::decimal;
        if (kinds[argument] && *kinds[argument] != kind) return std::nullopt;
        kinds[argument] = kind;
        i = conversion->end - 1;
    }
    for (const auto& kind : kinds) {
        if (!kind) return std::nullopt;
        shape.arguments.push_back(*kind);
    }
    return shape;
}

} // namespace tulvo
