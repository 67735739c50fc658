#pragma once

// Hashing of the floating-point and text fields of annotation values, agreeing with their equality.

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>

namespace tulvo::annotation {

// A negative zero hashes like zero, since the two compare equal.
inline std::size_t hashNumber(double value)
{
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}

// Texts of annotations compare as people read them: two spellings of one accented letter (composed
// or letter plus combining mark) are the same text.
inline bool sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

inline std::size_t hashText(const QString& text)
{
    return qHash(text.normalized(QString::NormalizationForm_C), 0);
}

} // namespace tulvo::annotation
