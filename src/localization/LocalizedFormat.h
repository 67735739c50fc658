#pragma once

// Filling a table text's printf-style conversions with arguments, type-checked at run time.
//
// A text is written by translators, the arguments by the program; the two are matched conversion by
// conversion, and any disagreement gives no result (the caller then shows the text unformatted).
// Nothing here is ever handed to a C formatting function.
//
// Conversions understood:
//   %@                    text
//   %d %i %u              integers, optionally with the length "l" or "ll" (%ld, %lld, %lu, %llu, ...);
//                         the argument's exact value is written: lengths never truncate and %u never
//                         wraps a negative value
//   %f %g, %.Nf %.Ng      decimals; N is at most two digits; %f defaults to 6 places, %g to 6
//                         significant digits; written with "." whatever the locale
//   %%                    a percent sign (consumes no argument)
//   %N$@, %N$d, %N$.2f... positional forms, N counting from 1; an argument may be used more than once
//
// Matching rules:
//   - text fills only %@; numbers never fill %@, text never fills a number conversion;
//   - an integer may fill a decimal conversion (it is written as that decimal); a decimal never fills an
//     integer conversion, which would drop its fraction;
//   - without positions, the conversions take the arguments in order and their counts must be equal;
//     with positions, every argument must be used and none may be missing; a text mixing both forms,
//     an unknown conversion or a lone "%" at the end does not match.

#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace tulvo {

namespace localized_format_detail {
template <typename T>
concept CharacterType = std::same_as < std::remove_cv_t<T>,
char > || std::same_as<std::remove_cv_t<T>, wchar_t> || std::same_as<std::remove_cv_t<T>, char8_t> ||
    std::same_as<std::remove_cv_t<T>, char16_t> || std::same_as<std::remove_cv_t<T>, char32_t>;
// Integers proper: a bool or a character passed as an argument is a mistake, not a number.
template <typename T>
concept IntegerArgument = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> && !CharacterType<T>;
} // namespace localized_format_detail

// One argument of a formatted text: text, an integer or a decimal.
class LocalizationArgument {
public:
    LocalizationArgument(const QString& text) : m_value(text) {}
    LocalizationArgument(QStringView text) : m_value(text.toString()) {}
    // UTF-8.
    LocalizationArgument(const char* text) : m_value(QString::fromUtf8(text)) {}

    template <localized_format_detail::IntegerArgument T> LocalizationArgument(T value)
    {
        if constexpr (std::is_signed_v<T>) {
            m_value = static_cast<std::int64_t>(value);
        } else {
            m_value = static_cast<std::uint64_t>(value);
        }
    }

    LocalizationArgument(double value) : m_value(value) {}
    LocalizationArgument(float value) : m_value(static_cast<double>(value)) {}

    LocalizationArgument(bool) = delete;
    template <localized_format_detail::CharacterType T> LocalizationArgument(T) = delete;

    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isInteger() const
    {
        return std::holds_alternative<std::int64_t>(m_value) ||
               std::holds_alternative<std::uint64_t>(m_value);
    }
    bool isDecimal() const { return std::holds_alternative<double>(m_value); }

    const std::variant<QString, std::int64_t, std::uint64_t, double>& value() const { return m_value; }

private:
    std::variant<QString, std::int64_t, std::uint64_t, double> m_value;
};

// `text` with its conversions filled, or nothing when the conversions and the arguments do not match.
std::optional<QString> formatLocalized(QStringView text, std::span<const LocalizationArgument> arguments);

// What a text's conversions ask of the arguments, for checking a translation against its English text:
// the kind of each argument by its number (in order, or by position), and the number of "%%" signs.
struct LocalizedFormatShape {
    enum class Kind : std::uint8_t { text, integer, decimal };

    std::vector<Kind> arguments;
    int percentSigns = 0;

    bool operator==(const LocalizedFormatShape&) const = default;
};

// The shape of `text`, or nothing when no arguments could fill it: an unknown conversion, a lone "%"
// at the end, both forms mixed, a position left out or one argument taken by two kinds.
std::optional<LocalizedFormatShape> localizedFormatShape(QStringView text);

} // namespace tulvo
