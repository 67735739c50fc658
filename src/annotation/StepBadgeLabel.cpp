#include "annotation/StepBadgeLabel.h"

#include "annotation/AnnotationFonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace tulvo::annotation::StepBadgeLabel {

namespace {

// Smaller labels cannot be read.
constexpr double kMinimumFontSize = 6;
// The label's room is a square of this many radii, inside the circle.
constexpr double kRoomRatio = 1.5;

bool isAsciiDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

bool isLowerLetter(QChar character)
{
    return character >= QLatin1Char('a') && character <= QLatin1Char('z');
}

bool isUpperLetter(QChar character)
{
    return character >= QLatin1Char('A') && character <= QLatin1Char('Z');
}

bool isAsciiLetter(QChar character)
{
    return isLowerLetter(character) || isUpperLetter(character);
}

QString incrementLetters(const QString& label)
{
    QString result = label;
    for (qsizetype index = result.size() - 1; index >= 0; --index) {
        const QChar character = result[index];
        if (character == QLatin1Char('z')) {
            result[index] = QLatin1Char('a');
        } else if (character == QLatin1Char('Z')) {
            result[index] = QLatin1Char('A');
        } else {
            result[index] = QChar(character.unicode() + 1);
            return result;
        }
    }
    // Every position carried: one more position, in the case of the one after it.
    return (isUpperLetter(result.front()) ? QStringLiteral("A") : QStringLiteral("a")) + result;
}

} // namespace

QString next(const QString& previous)
{
    if (previous.isEmpty()) return QStringLiteral("1");
    if (std::all_of(previous.begin(), previous.end(), isAsciiDigit)) {
        const std::string digits = previous.toStdString();
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size()) {
            // The largest number has no successor: the badge repeats it, as for longer digit strings.
            if (value == std::numeric_limits<std::int64_t>::max()) return previous;
            return QString::number(value + 1);
        }
    }
    if (std::all_of(previous.begin(), previous.end(), isAsciiLetter)) return incrementLetters(previous);
    return previous;
}

double fittedFontSize(const QString& label, double radius)
{
    if (label.isEmpty() || !(radius > 0)) return std::max(radius, kMinimumFontSize);
    const QFontMetricsF metrics(AnnotationFonts::font(AnnotationFonts::helveticaBold));
    const double scale = AnnotationFonts::scale(radius);
    const QStringList lines = label.split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line) * scale);
    const double lineHeight =
        AnnotationFonts::lineMetrics(AnnotationFonts::helveticaBold).lineHeight() * scale;
    const double height = std::max(lineHeight * static_cast<double>(lines.size()), 1.0);
    const double room = kRoomRatio * radius;
    double factor = std::min(1.0, room / height);
    if (widest > 0) factor = std::min(factor, room / widest);
    return std::max(radius * factor, kMinimumFontSize);
}

} // namespace tulvo::annotation::StepBadgeLabel
